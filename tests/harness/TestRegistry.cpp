/*
 * Holds the factories in a function-local static, so the first registration finds the list already
 * constructed.
 */
#include "TestRegistry.h"

namespace TestRegistry {

static std::vector<Factory> &factories()
{
    static std::vector<Factory> list;
    return list;
}

bool add(Factory factory)
{
    factories().push_back(std::move(factory));
    return true;
}

const std::vector<Factory> &all() { return factories(); }

}
