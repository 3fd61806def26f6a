/*
 * Holds one centred label in a small tool window, which is filled, placed and shown again for a
 * later warning.
 */
#include "doppler/depth_prf_warning_window.h"

#include <QVBoxLayout>

#include "doppler/instrument_settings.h"
#include "graphics/qt_conversions.h"
#include "graphics/shared_graphics.h"
#include "graphics/window_placement.h"

namespace sonavi::ui {
namespace {

constexpr int kWindowWidth = 220;
constexpr int kWindowHeight = 84;

}  // namespace

CNyquist::CNyquist(QWidget* parent) : QWidget(parent, Qt::Tool), label_(new QLabel(this)) {
  setWindowTitle(ToQString(doppler::kDepthPrfWarningCaption));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(SharedQFont(graphics::SharedFont::kBold14));
  label_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(label_);
  resize(kWindowWidth, kWindowHeight);
}

void CNyquist::ShowWarning(std::string_view text, QPoint topLeft) {
  // The label breaks lines at "\n" alone, so the carriage returns are taken out.
  label_->setText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  MoveOnScreen(*this, topLeft);
  show();
  raise();
  // repaint draws now, where update would wait for the event loop.
  repaint();
}

}  // namespace sonavi::ui
