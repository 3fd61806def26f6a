// Cerebral regulation, ICP and CSF, and the ischemia check behind the alarm.

#include <cmath>

#include "model_fixture.h"

namespace sonavi::model::testing {
namespace {

class Regulation : public ModelTest {
 protected:
  // Perfusion of every territory for the next checks.
  void SetPerfusion(float value) { model->cerebral.perfusion.fill(value); }
  void SetSmoothed(float value) { model->cerebral.smoothedPerfusion.fill(value); }
};

TEST_F(Regulation, AlarmTextNamesSidesAndTerritoriesInItsOrder) {
  struct Case {
    int ischemia, infarction;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, ""},
      {0x80, 0, "Left ACA territories ischemia \r\n"},
      {0x40, 0, "Right ACA territories ischemia \r\n"},
      {0x30, 0x20, "Left MCA territories infarction \r\nBoth MCA territories ischemia \r\n"},
      {0x0C, 0x04, "Both PCA territories ischemia \r\nRight PCA territories infarction \r\n"},
      {0x02, 0x01, "Brainstem and Cerebellar ischemia \r\nBrainstem and Cerebellar infarction \r\n"},
      {0xC0, 0xC0, "Both ACA territories infarction \r\nBoth ACA territories ischemia \r\n"},
  };
  FixedText<512> text;
  for (const Case& c : cases) {
    CirculationModel::BuildAlarmText(c.ischemia, c.infarction, text);
    EXPECT_EQ(text.View(), c.text) << c.ischemia << " " << c.infarction;
  }
}

TEST_F(Regulation, LowPerfusionCostsViabilityAndIsReportedAsInfarction) {
  SetSmoothed(15.0f);
  SetPerfusion(15.0f);  // 3 below the viability threshold of 18
  int checks = 0;
  while (model->cerebral.viability[1] >= 10.0f && checks < 5000) {
    model->IschemiaCheck();
    ++checks;
  }
  // 40 -> 10 at 0.008 x 3 per check.
  EXPECT_NEAR(checks, 30.0 / 0.024, 2.0);
  EXPECT_TRUE(model->cerebral.alarmRaised);
  EXPECT_EQ(model->cerebral.accumulatedInfarctionBits, 0xFF);
  EXPECT_EQ(model->cerebral.storedIschemiaBits, 0xFF);
  EXPECT_TRUE(model->alarm.shown);
  EXPECT_NE(model->alarm.text.View().find("Both MCA territories infarction \r\n"), std::string_view::npos);
  // Below 5 the territory is lost.
  while (model->cerebral.viability[1] > 0.0f && checks < 10000) {
    model->IschemiaCheck();
    ++checks;
  }
  EXPECT_EQ(model->cerebral.viability[1], 0.0f);
}

TEST_F(Regulation, ViabilityRecoversOnlyUpTo40) {
  model->cerebral.viability.fill(30.0f);
  SetSmoothed(60.0f);
  SetPerfusion(60.0f);
  for (int i = 0; i < 200; ++i) model->IschemiaCheck();
  for (float v : model->cerebral.viability) EXPECT_EQ(v, 40.0f);
  EXPECT_FALSE(model->alarm.shown);
  EXPECT_TRUE(model->alarm.text.Empty());
}

TEST_F(Regulation, RecoveredTerritoryKeepsTheAlarmBeingRebuilt) {
  // An infarction accumulated once stays; a territory that recovers no
  // longer sets its bit, so every check rebuilds the alarm until a reset.
  model->cerebral.viability[1] = 9.0f;
  SetSmoothed(40.0f);
  SetPerfusion(40.0f);
  model->cerebral.accumulatedInfarctionBits = 0x20;
  model->cerebral.viability[1] = 10.5f;
  const int revision = model->alarm.revision;
  for (int i = 0; i < 3; ++i) model->IschemiaCheck();
  EXPECT_EQ(model->alarm.revision, revision + 3);
  EXPECT_TRUE(model->alarm.shown);  // the accumulated infarction keeps it up
  model->ResetModel();
  EXPECT_FALSE(model->alarm.shown);
  EXPECT_EQ(model->cerebral.accumulatedInfarctionBits, 0);
}

TEST_F(Regulation, DisabledWarningKeepsTheAlarmHidden) {
  SetSmoothed(10.0f);
  SetPerfusion(10.0f);
  model->IschemiaCheck();
  ASSERT_TRUE(model->alarm.shown);
  model->SetHypoperfusionWarning(false);
  EXPECT_FALSE(model->alarm.shown);
  EXPECT_FALSE(model->cerebral.alarmRaised);
  for (int i = 0; i < 20; ++i) model->IschemiaCheck();
  SetPerfusion(12.0f);
  model->IschemiaCheck();
  EXPECT_FALSE(model->alarm.shown);
  model->SetHypoperfusionWarning(true);
  EXPECT_TRUE(model->alarm.shown);
}

TEST_F(Regulation, TimedSpeedUpCountsDownEvenWithoutTheAlarmPanel) {
  model->alarm.exists = false;
  model->speedUpCountdown = 3;
  model->IschemiaCheck();
  model->IschemiaCheck();
  model->IschemiaCheck();
  EXPECT_EQ(model->speedUpCountdown, 1);  // the context ends the run at 1
  EXPECT_FALSE(model->alarm.shown);
}

TEST_F(Regulation, IcpCurveAndItsLimits) {
  struct Case {
    float volume, icp;
  };
  const float w = 92.0f - 50.0f;
  const Case cases[] = {{92.0f, std::exp((w - 15.0f) * 0.1f) + 0.15f * w},
                        {65.0f, 1.0f + 0.15f * 15.0f},
                        {-200.0f, -10.0f},
                        {400.0f, 160.0f}};
  for (const Case& c : cases) EXPECT_NEAR(model->IcpOfVolume(c.volume), c.icp, 1e-4f) << c.volume;
}

TEST_F(Regulation, SettingTheIcpDirectlyMovesTheCsfVolume) {
  RunSeconds(5.0);
  model->SetIcpDirectly(30.0f);
  const float blood = model->cerebral.intracranialBloodVolume;
  EXPECT_LE(std::fabs(model->IcpOfVolume(blood + model->cerebral.csfVolume) - 30.0f), 5.0f);
  // An unreachable target gives up and leaves the CSF volume in its range.
  model->cerebral.pviCoefficient = 0.0f;  // flat curve: 1 + 0.15 w
  model->SetIcpDirectly(150.0f);
  EXPECT_EQ(model->cerebral.csfVolume, 100.0f);
  model->SetIcpDirectly(-10.0f);
  EXPECT_GE(model->cerebral.csfVolume, -40.0f);
}

TEST_F(Regulation, WithCsfDynamicsOffTheCsfVolumeHolds) {
  UsePatient(3);
  RunSeconds(15.0);  // the settling countdown has run out
  model->cerebral.csfDynamics = false;
  const float before = model->cerebral.csfVolume;
  RunSeconds(20.0);
  EXPECT_EQ(model->cerebral.csfVolume, before);
}

TEST_F(Regulation, CsfBalancesProductionAndOutflowAtTheRestingIcp) {
  UsePatient(3);
  RunSeconds(60.0);
  // Production 0.002 ml/s against 0.001 ml/s per mmHg above a sinus
  // pressure of 8 mmHg: the balance lies at 10 mmHg.
  EXPECT_NEAR(model->cerebral.icp, 10.0f, 1.5f);
}

TEST_F(Regulation, HigherDemandDilatesTheTerritories) {
  UsePatient(3);
  RunSeconds(30.0);
  const float toneBefore = model->tone[seg::kMcaL];
  const float demandBefore = model->demand[seg::kMcaL];
  model->cerebral.paco2 = 50.0f;  // demand follows the CO2 at the next slow step
  model->cerebral.targetPaco2 = 50.0f;
  RunSeconds(20.0);
  EXPECT_GT(model->demand[seg::kMcaL], demandBefore + 5.0f);
  EXPECT_GT(model->tone[seg::kMcaL], toneBefore + 0.1f);
}

TEST_F(Regulation, RespirationDrivesTheCapnogram) {
  UsePatient(3);
  RunSeconds(20.0);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 1000; ++i) {
    model->AdvanceModel(nullptr, 0);
    lo = std::min(lo, model->cerebral.capnogramCo2);
    hi = std::max(hi, model->cerebral.capnogramCo2);
  }
  // Near zero in inspiration, near the arterial CO2 at the end of expiration.
  EXPECT_LT(lo, 5.0f);
  EXPECT_GT(hi, 0.8f * model->cerebral.paco2);
}

}  // namespace
}  // namespace sonavi::model::testing
