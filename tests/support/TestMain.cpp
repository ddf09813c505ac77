#include "net/CurlGlobal.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests talk to loopback servers only: no proxy of the environment may take their requests.
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
    const quorvane::CurlGlobal curl;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
