#pragma once
// The server's behaviour on one engine; each engine's test executable
// instantiates the suite for its engine.

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

class ServerTest : public ::testing::TestWithParam<Engine> {
};

#define ZEMBAL_INSTANTIATE_SERVER_TESTS(engine)                                          \
    INSTANTIATE_TEST_SUITE_P(Engine, ServerTest, ::testing::Values(engine),            \
                             [](const ::testing::TestParamInfo<Engine> &info) {        \
                                 return EngineName(info.param);                        \
                             })
