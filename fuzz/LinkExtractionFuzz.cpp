#include "fuzz/ExtractionHarness.h"

#include <cstddef>
#include <cstdint>

// Arbitrary bytes as a page and its address, through the whole extraction.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quorvane::fuzz::CheckExtraction(data, size);
    return 0;
}
