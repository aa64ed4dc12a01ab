// The WAVE and MDS elements as the players read them: chunk order, offsets
// that move with the format chunk, and every length checked against the
// element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/mds_element.h"
#include "audio/wave_element.h"
#include "support/audio_elements.h"
#include "support/raised_text.h"

namespace doz::audio {
namespace {

using test::ErrorText;

std::string WaveError(const std::vector<std::byte>& bytes) {
    return ErrorText([&] { ParseWaveElement(bytes, "SE01"); });
}

std::string MdsError(const std::vector<std::byte>& bytes) {
    return ErrorText([&] { ParseMdsElement(bytes, "BGM1"); });
}

TEST(WaveElement, DataChunkFollowsTheFormatChunkWhateverItsLength) {
    for (const std::uint32_t formatLength : {16u, 18u, 19u, 40u}) {
        test::WaveSpec spec;
        spec.formatLength = formatLength;
        spec.dataLength = 100;
        const auto bytes = test::WaveFile(spec);
        const WaveElement wave = ParseWaveElement(bytes, "SE01");
        EXPECT_EQ(wave.format.data(), bytes.data() + 20);
        EXPECT_EQ(wave.format.size(), formatLength);
        // 18 bytes of format put the samples at 46 (data chunk at 38).
        EXPECT_EQ(wave.samples.data(), bytes.data() + 28 + formatLength);
        EXPECT_EQ(wave.samples.size(), 100u);
    }
}

TEST(WaveElement, RefusesWhatIsNotAWaveFileWithItsMessage) {
    test::WaveSpec good;
    good.dataLength = 8;
    const auto valid = test::WaveFile(good);

    auto notRiff = valid;
    notRiff[0] = std::byte('X');
    test::WaveSpec otherForm = good;
    otherForm.form = "AVI ";
    auto noFmt = valid;
    noFmt[12] = std::byte('F');
    test::WaveSpec between = good;
    between.chunkBetween = true;
    test::WaveSpec shortData = good;
    shortData.dataLength = 100;
    shortData.samplesPresent = 99;
    test::WaveSpec shortFormat = good;
    shortFormat.formatLength = 14;
    auto formatPastEnd = std::vector<std::byte>(valid.begin(), valid.begin() + 30);

    EXPECT_EQ(WaveError(notRiff), "SE01: not a RIFF file");
    EXPECT_EQ(WaveError(test::WaveFile(otherForm)), "SE01: not a WAVE file");
    EXPECT_EQ(WaveError(noFmt), "SE01: no fmt chunk");
    EXPECT_EQ(WaveError(test::WaveFile(between)), "SE01: no data chunk");
    EXPECT_EQ(WaveError(formatPastEnd), "SE01: no data chunk");
    EXPECT_EQ(WaveError(test::WaveFile(shortData)), "SE01: data chunk runs past the end of the element");
    EXPECT_EQ(WaveError(test::WaveFile(shortFormat)), "SE01: fmt chunk is too short");
    // Elements cut anywhere in the headers: a tag cut off does not match.
    for (std::size_t length = 0; length < 44; ++length) {
        const std::vector<std::byte> cut(valid.begin(), valid.begin() + length);
        EXPECT_NE(WaveError(cut), "") << length;
    }
    EXPECT_EQ(WaveError({}), "SE01: not a RIFF file");
}

TEST(MdsElement, ReadsTimeFormatBufferSizeAndRecords) {
    test::MdsSpec spec;
    spec.formatLength = 20;  // longer than 12: the data chunk moves with it
    spec.timeFormat = 0xE728'01E0;
    spec.maxBufferSize = 32;
    spec.recordSizes = {12, 32, 0};
    const auto bytes = test::MdsFile(spec);
    const MdsElement mds = ParseMdsElement(bytes, "BGM1");
    EXPECT_EQ(mds.timeFormat, 0xE72801E0u);
    EXPECT_EQ(mds.maxBufferSize, 32u);
    EXPECT_EQ(mds.recordCount, 3u);
    EXPECT_EQ(mds.records.data(), bytes.data() + 32 + 20);
    EXPECT_EQ(mds.records.data() + mds.records.size(), bytes.data() + bytes.size());
    MdsRecordCursor cursor(mds.records);
    for (std::size_t i = 0; i < spec.recordSizes.size(); ++i) {
        const auto events = cursor.Next();
        EXPECT_EQ(std::vector<std::byte>(events.begin(), events.end()),
                  test::RecordEvents(i, spec.recordSizes[i]));
    }
}

TEST(MdsElement, RefusesBadFilesAndRecordsBeforeAnythingIsQueued) {
    test::MdsSpec good;
    good.recordSizes = {12, 12};
    const auto valid = test::MdsFile(good);

    auto notRiff = valid;
    notRiff[3] = std::byte('G');
    test::MdsSpec wave = good;
    wave.form = "WAVE";
    auto noData = valid;
    noData[32] = std::byte('D');
    test::MdsSpec tooLarge = good;
    tooLarge.maxBufferSize = 11;
    test::MdsSpec countPastEnd = good;
    countPastEnd.storedCount = 3;
    test::MdsSpec hugeCount = good;
    hugeCount.storedCount = 0xFFFFFFFE;
    test::MdsSpec shortFormat = good;
    shortFormat.formatLength = 4;
    auto recordCut = valid;
    recordCut.pop_back();

    EXPECT_EQ(MdsError(notRiff), "BGM1: not a RIFF file");
    EXPECT_EQ(MdsError(test::MdsFile(wave)), "BGM1: not a MDS file");
    EXPECT_EQ(MdsError(noData), "BGM1: no data chunk");
    EXPECT_EQ(MdsError(test::MdsFile(tooLarge)), "BGM1: record is larger than the maximum buffer size");
    EXPECT_EQ(MdsError(test::MdsFile(countPastEnd)), "BGM1: record runs past the end of the element");
    EXPECT_EQ(MdsError(test::MdsFile(hugeCount)), "BGM1: record runs past the end of the element");
    EXPECT_EQ(MdsError(recordCut), "BGM1: record runs past the end of the element");
    EXPECT_EQ(MdsError(test::MdsFile(shortFormat)), "BGM1: fmt chunk is too short");
    for (std::size_t length = 0; length < valid.size(); ++length) {
        const std::vector<std::byte> cut(valid.begin(), valid.begin() + length);
        EXPECT_NE(MdsError(cut), "") << length;
    }
}

}  // namespace
}  // namespace doz::audio
