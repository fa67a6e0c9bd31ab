#include "Foundation/UIManager/UIManager.h"

#include <gtest/gtest.h>

namespace {

// The build's slice sheets, read once for every test of this program.
class SliceSheetsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { UIManager::reloadConfigs(); }
};

const ::testing::Environment* const kSheets = ::testing::AddGlobalTestEnvironment(new SliceSheetsEnvironment);

} // namespace
