#include "platform/pst/messaging/rtf_compression.h"
#include "platform/pst/pst_error.h"

#include <gtest/gtest.h>

using pst::Bytes;

// The worked example of the compressed RTF documentation: our compressor must
// produce exactly these bytes and the decompressor must read them back.
TEST(RtfCompression, MatchesPublishedExample)
{
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n";
    const Bytes expected = {0x2d, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x4c, 0x5a, 0x46, 0x75, 0xf1, 0xc5,
                            0xc7, 0xa7, 0x03, 0x00, 0x0a, 0x00, 0x72, 0x63, 0x70, 0x67, 0x31, 0x32, 0x35, 0x42,
                            0x32, 0x0a, 0xf3, 0x20, 0x68, 0x65, 0x6c, 0x09, 0x00, 0x20, 0x62, 0x77, 0x05, 0xb0,
                            0x6c, 0x64, 0x7d, 0x0a, 0x80, 0x0f, 0xa0};
    EXPECT_EQ(pst::compressRtf(rtf), expected);
    EXPECT_EQ(pst::decompressRtf(expected), rtf);
}

TEST(RtfCompression, RoundTripsVariedInput)
{
    std::string longRepeat;
    for (int i = 0; i < 2000; ++i)
        longRepeat += "{\\par line " + std::to_string(i % 17) + "}";
    std::string binaryish;
    for (int i = 0; i < 5000; ++i)
        binaryish.push_back(char((i * 7919) % 251));
    for (const std::string& s : {std::string(), std::string("x"), std::string(4097, 'a'), longRepeat, binaryish}) {
        const Bytes c = pst::compressRtf(s);
        EXPECT_EQ(pst::decompressRtf(c), s) << "size " << s.size();
    }
    // Repeated text, also across the dictionary's wrap, is found again: a
    // round trip alone would not notice a search that finds too little.
    EXPECT_LT(pst::compressRtf(longRepeat).size(), longRepeat.size() / 6);
    EXPECT_LT(pst::compressRtf(std::string(4097, 'a')).size(), 4097u / 6);
}

TEST(RtfCompression, DetectsDamageAndReadsStoredForm)
{
    Bytes c = pst::compressRtf("{\\rtf1 some text that is long enough}");
    c[20] ^= 0x55;
    EXPECT_THROW(pst::decompressRtf(c), pst::Error);
    EXPECT_THROW(pst::decompressRtf(Bytes(10, 0)), pst::Error);

    const std::string raw = "{\\rtf1 stored}";
    Bytes stored(16 + raw.size(), 0);
    stored[0] = uint8_t(raw.size() + 12);
    stored[4] = uint8_t(raw.size());
    const char mela[] = "MELA";
    std::copy(mela, mela + 4, stored.begin() + 8);
    std::copy(raw.begin(), raw.end(), stored.begin() + 16);
    EXPECT_EQ(pst::decompressRtf(stored), raw);
}
