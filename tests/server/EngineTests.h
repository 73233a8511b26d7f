#pragma once
// The server's behaviour on one engine; each engine's test executable
// instantiates the suite for its engine.

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

class ServerTest : public ::testing::TestWithParam<Engine> {};

// The engine of this executable, set where it instantiates the suite.
extern const Engine kSuiteEngine;

// A table of cases on this executable's engine, one test for each row.
template <class Case>
class ServerTable : public ::testing::TestWithParam<Case> {
protected:
    static Engine engine() { return kSuiteEngine; }
};

// A row's test is named by the engine and the row.
template <class Case>
std::string ServerRowName(const ::testing::TestParamInfo<Case> &info)
{
    return EngineName(kSuiteEngine) + "_" + info.param.name;
}

#define ZEMBAL_INSTANTIATE_SERVER_TESTS(engine)                                                                        \
    const Engine kSuiteEngine = engine;                                                                                \
    INSTANTIATE_TEST_SUITE_P(Engine, ServerTest, ::testing::Values(engine),                                            \
                             [](const ::testing::TestParamInfo<Engine> &info) { return EngineName(info.param); })
