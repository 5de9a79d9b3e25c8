/*
 * Walks a HID report descriptor item by item. It tracks the Report Size, Report Count and Report
 * ID globals, with Push and Pop, and sums the output-item bits per report id. The result is the
 * longest output report in bytes plus one, and whether any report id appeared. An item that runs
 * past the end stops the walk with what was gathered so far.
 */
#include "instruments/links/HidDevice.h"

#include <algorithm>
#include <map>
#include <vector>

HidReportLayout ParseReportDescriptor(std::span<const uint8_t> d)
{
    struct Globals {
        uint32_t reportSize = 0;
        uint32_t reportCount = 0;
        uint32_t reportId = 0;
    };
    Globals g;
    std::vector<Globals> stack;
    std::map<uint32_t, uint64_t> outputBits;  // by report id
    bool ids = false;
    size_t at = 0;
    while (at < d.size()) {
        const uint8_t prefix = d[at];
        // A long item's second byte is its data length, so the skip is prefix, size and tag plus
        // that many bytes.
        if (prefix == 0xFE) {  // long item: size byte, tag byte, data
            if (at + 1 >= d.size())
                break;
            at += 3 + size_t(d[at + 1]);
            continue;
        }
        static constexpr size_t sizes[4] = {0, 1, 2, 4};
        // The low two bits code the data size. Code 3 means 4 bytes, not 3.
        const size_t n = sizes[prefix & 0x03];
        if (at + 1 + n > d.size())
            break;
        uint32_t value = 0;
        // Item data is little-endian; bytes 01 02 give 0x0201.
        for (size_t i = 0; i < n; ++i)
            value |= uint32_t(d[at + 1 + i]) << (8 * i);
        // Masking the size bits leaves tag and type. For example, 0x75 (Report Size, 1 byte)
        // becomes 0x74.
        switch (prefix & 0xFC) {
        case 0x74: g.reportSize = value; break;
        case 0x94: g.reportCount = value; break;
        case 0x84:
            g.reportId = value;
            ids = true;
            break;
        case 0xA4: stack.push_back(g); break;
        case 0xB4:
            if (!stack.empty()) {
                g = stack.back();
                stack.pop_back();
            }
            break;
        case 0x90:  // Output main item
            // Each Output item adds size times count. For example, size 8 and count 64 add 512
            // bits to the current report id.
            outputBits[g.reportId] += uint64_t(g.reportSize) * g.reportCount;
            break;
        default: break;
        }
        at += 1 + n;
    }
    HidReportLayout layout;
    layout.numbersReports = ids;
    for (const auto &[id, bits] : outputBits) {
        // Bits are rounded up to bytes and capped at 0xFFFF, then one byte is added whether or not
        // ids are used. For example, 512 bits give 64 + 1 = 65.
        const int bytes = int(std::min<uint64_t>((bits + 7) / 8, 0xFFFF)) + 1;
        if (bits > 0 && bytes > layout.outputReportLength)
            layout.outputReportLength = bytes;
    }
    return layout;
}
