#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "model/circulation_model.h"

namespace sonavi::model::testing {

// A model as the program has it after start-up, optionally with a preset.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    random = std::make_unique<SharedRandom>();
    model = std::make_unique<CirculationModel>(*random);
    model->InitializeModel();
  }

  void UsePatient(int code) { model->SetPatient(code | CirculationModel::kResetBit, 0); }

  // Runs whole calls of 10 ms; returns the number of beats that started.
  int RunSeconds(double seconds) {
    int beats = 0;
    const int calls = static_cast<int>(seconds * 100.0 + 0.5);
    for (int i = 0; i < calls; ++i) {
      model->AdvanceModel(nullptr, 0);
      if (model->beatReport) {
        model->beatReport = false;
        ++beats;
      }
    }
    return beats;
  }

  // Mean of a segment's velocity over the given time.
  float MeanVelocity(int segment, double seconds) {
    double sum = 0.0;
    const int calls = static_cast<int>(seconds * 100.0 + 0.5);
    for (int i = 0; i < calls; ++i) {
      model->AdvanceModel(nullptr, 0);
      sum += model->velocity[static_cast<size_t>(segment)];
    }
    return static_cast<float>(sum / calls);
  }

  std::unique_ptr<SharedRandom> random;
  std::unique_ptr<CirculationModel> model;
};

}  // namespace sonavi::model::testing
