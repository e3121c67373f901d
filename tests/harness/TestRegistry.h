#pragma once
// Lets several Qt Test classes share one executable per area: each test source
// registers its class with TORVEX_REGISTER_TEST and the shared main runs them all.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace TestRegistry {
using Factory = std::function<std::unique_ptr<QObject>()>;
bool add(Factory factory);
const std::vector<Factory> &all();
}

#define TORVEX_REGISTER_TEST(Class) \
    static const bool Class##_registered = TestRegistry::add([] { return std::unique_ptr<QObject>(new Class); })
