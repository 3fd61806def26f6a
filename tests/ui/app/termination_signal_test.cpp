// SIGTERM and SIGINT end the program as File > Exit does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_frame.h"
#include "app_fixture.h"
#include "sim/settings_file.h"

namespace sonavi::ui::testing {
namespace {

class TerminationSignal : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(TerminationSignal, ClosesTheProgramWithItsSettingsSaved) {
  app->EndOnTerminationSignals();
  app->Show();
  // A setting changed during the run that its window saves as it goes.
  Context().instrument.special.biDirectional = false;

  const int signal = GetParam();
  QTimer::singleShot(0, qApp, [signal] { ::raise(signal); });
  // Should the signal not arrive as a close, the loop still ends.
  bool timedOut = false;
  QTimer::singleShot(10000, qApp, [&timedOut] {
    timedOut = true;
    QCoreApplication::exit(5);
  });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(timedOut);
  EXPECT_FALSE(app->Frame().isVisible());
  app.reset();

  std::ifstream in(SettingsPath(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("revvmax=0\r\n"), std::string::npos) << text;
  // The program's handlers went with it.
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& param) { return param.param == SIGTERM ? "Term" : "Int"; });

}  // namespace
}  // namespace sonavi::ui::testing
