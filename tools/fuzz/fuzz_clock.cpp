// Fuzz target: the date-time parsers on any text. What parseIso accepts, formatIso writes back into a text
// that parses to the same moment; the local-time parser reads in a fixed zone and in the process's zone.
#include <cstdint>
#include <string_view>

#include "fuzz.h"
#include "platform/clock/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto moment = lh::parseIso(text)) {
        std::string again = lh::formatIso(*moment);
        auto back = lh::parseIso(again);
        FUZZ_CHECK(back.has_value(), "formatIso writes what parseIso reads");
        FUZZ_CHECK(*back == *moment, "a moment survives formatIso and parseIso");
        lh::secondsBetween(*moment, *back);
        lh::hoursBetween(lh::LocalTime{}, *moment);
    }
    for (const lh::TimeZone& zone : {lh::TimeZone::fixed(0), lh::TimeZone::fixed(-9 * 3600 - 30 * 60),
                                     lh::TimeZone::fixed(14 * 3600), lh::TimeZone::process()}) {
        if (auto local = lh::parseLocalDateTime(text, zone)) {
            auto again = lh::parseIso(lh::formatIso(*local));
            FUZZ_CHECK(again && *again == *local, "a local time read in a zone writes and reads back");
        }
    }
    return 0;
}
