#pragma once

// SharedGraphics: what every window draws with. The spectral palette as the
// colour table of 8-bit index images, the shared pens, brushes and fonts made
// from the engine's tables, the strip picture small sprites are copied from,
// the picture folder and the picture loading, the two frame drawings and the
// capture of a window area. One instance lives for the whole program; the
// windows reach it through Current().
//
// The free functions below make the same Qt objects from the engine's tables
// for the windows that draw without the instance (and for the instance
// itself), so that a pen, a font or the colour table looks the same wherever
// it is made.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPen>
#include <QRect>
#include <QRgb>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "graphics/bitmap_file.h"
#include "graphics/shared_palette.h"

class QPainter;
class QWidget;

namespace sonavi::ui {

// The picture the small sprites come from (8 bits, 32 x 86).
inline constexpr std::string_view kStripPictureName = "colour_strip.bmp";

// The 256 colours of the shared bitmap description (the spectral palette at
// 128..207, the rest black), as an Indexed8 image's colour table.
QList<QRgb> SpectralColourTable();

// A shared pen. Its line ends at its end points (flat cap) and a polyline's
// corners are sharp (miter join): the lines are given by end points, and the
// segments of a trace drawn one after the other meet without overdraw.
QPen SharedQPen(graphics::SharedPen pen);

// A shared font at its pixel height times pixelScale (display size factor;
// 1 below 1), with the table's weight (normal 400, semibold 600, bold 700 on
// Qt's scale of the same numbers).
QFont SharedQFont(graphics::SharedFont font, int pixelScale = 1);

// Loads name from folder, or from the program's picture folder (the shared
// graphics' folder; the program folder's "Images/" while there is no shared
// graphics object) when folder is nullopt. A null image when the picture is
// missing or unreadable.
QImage LoadSharedPicture(std::string_view name,
                         const std::optional<std::filesystem::path>& folder = std::nullopt);

class SharedGraphics {
 public:
  // Shows a message box: caption, text. The program shows QMessageBox
  // warnings; tests record them.
  using MessageHandler = std::function<void(std::string_view caption, std::string_view text)>;

  explicit SharedGraphics(MessageHandler messages = {});
  ~SharedGraphics();
  SharedGraphics(const SharedGraphics&) = delete;
  SharedGraphics& operator=(const SharedGraphics&) = delete;

  // The instance of the running program, or null before it is made.
  static SharedGraphics* Current();

  // ---- Palette ----
  // 256 entries; 128..207 hold the spectral palette, the rest black.
  const QList<QRgb>& ColourTable() const { return colourTable_; }
  bool PaletteLoaded() const { return colourTable_.size() == graphics::kSharedColourCount; }
  // A cleared 8-bit image of the given size with the shared colour table.
  QImage MakeIndexImage(int width, int height) const;

  // ---- Drawing objects, made once by CreateSharedObjects ----
  void CreateSharedObjects();
  bool ObjectsCreated() const { return created_; }
  const QPen& Pen(graphics::SharedPen pen) const { return pens_[static_cast<std::size_t>(pen)]; }
  const QBrush& Brush(graphics::SharedBrush brush) const { return brushes_[static_cast<std::size_t>(brush)]; }
  const QFont& Font(graphics::SharedFont font) const { return fonts_[static_cast<std::size_t>(font)]; }
  // The monitors' channel pens, 0..7.
  const QPen& ChannelPen(int channel) const;
  // The view's background (black).
  const QBrush& BackgroundBrush() const { return Brush(graphics::SharedBrush::kBlack1); }

  // ---- The strip picture ----
  const QImage& Strip() const { return strip_; }
  // Copies that part of the strip 1:1 to (x, y); nothing outside the strip.
  void CopyFromStrip(QPainter& painter, int x, int y, int width, int height, int sourceX, int sourceY) const;

  // ---- Frames ----
  // Dark left and top lines, light right and bottom lines, one pixel
  // outside the rectangle.
  static void DrawSunkenFrame(QPainter& painter, const QRect& rect);
  // The rectangle the second frame drawing goes around.
  void SetFrameRectangle(const QRect& rect) { frameRect_ = rect; }
  const QRect& FrameRectangle() const { return frameRect_; }
  // Black outline, then white bottom and right lines.
  void DrawStoredFrame(QPainter& painter) const;

  // ---- Capture ----
  // That area of the widget as an image (at the widget's device pixel
  // ratio); a null image, after the "Bitmap Creation Error" message, when
  // the area is empty.
  QImage CaptureArea(QWidget& widget, int x, int y, int width, int height) const;

  // ---- Pictures ----
  // The program folder's "Images/" unless set otherwise.
  const std::filesystem::path& ImageFolder() const { return imageFolder_; }
  void SetImageFolder(std::filesystem::path folder) { imageFolder_ = std::move(folder); }
  // Loads a picture of the picture folder into image; false leaves image
  // as it was (a missing picture is not an error).
  bool LoadPicture(std::string_view name, QImage& image) const;

 private:
  MessageHandler messages_;
  QList<QRgb> colourTable_;
  bool created_ = false;
  std::array<QPen, graphics::kSharedPenCount> pens_;
  std::array<QBrush, graphics::kSharedBrushCount> brushes_;
  std::array<QFont, graphics::kSharedFontCount> fonts_;
  std::array<QPen, graphics::kChannelCount> channelPens_;
  QImage strip_;
  QRect frameRect_;
  std::filesystem::path imageFolder_;
};

}  // namespace sonavi::ui
