// The name generator of a parameterised suite whose rows carry a `name`: the row's name
// becomes the test's, so that a failing test says which row broke. (Each row type also
// has a PrintTo beside it, so that a failure prints the name instead of the row's bytes.)
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

struct CaseName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace testing_support
