#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/fileops_testhelper.h"

namespace velstora::testing {

// Every replace and copy runs with the unnamed temporary file (the default) and with the named
// one that file systems without it get: the parameter says whether the named one is forced.
class TemporaryKinds : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { velstora::ForceNamedTemporaryFiles(GetParam()); }
  void TearDown() override { velstora::ForceNamedTemporaryFiles(false); }
};

inline std::string KindName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Named" : "Unnamed";
}

}  // namespace velstora::testing
