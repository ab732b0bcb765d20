// A fuzz target built as the others are, with a signed overflow on the input
// "overflow": a run on that input must fail, or a finding of UBSan in the
// real targets would pass the fuzz stage unnoticed.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    volatile int largest = INT_MAX;
    if (size == 8 && std::memcmp(data, "overflow", 8) == 0) {
        static volatile int sum;
        sum = largest + static_cast<int>(data[0]);   // undefined: past INT_MAX
    }
    return 0;
}
