// SPDX-License-Identifier: GPL-3.0-or-later
#include "exports/frame_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoding/channel_table.h"
#include "decoding/record_store.h"
#include "exports/analysis_table.h"
#include "support/frames.h"
#include "support/json_line.h"

namespace oribi2 {
namespace {

using testing::JsonMember;
using testing::ParseJsonObjectLine;

// The number 3 and offset 120 are fixed whatever the bytes, and the length is taken from the byte
// count. That is why each CSV line below starts with "3,120," and then the frame's length.
FrameReport Report(const testing::Bytes& bytes, FrameVerdict verdict, std::int64_t record) {
  FrameReport f;
  f.number = 3;
  f.offset = 120;
  f.length = static_cast<std::int64_t>(bytes.size());
  f.verdict = verdict;
  f.record = record;
  f.bytes = bytes;
  return f;
}

TEST(FrameListingTextTest, CsvLinesQuoteTheLogAndLeaveWhatIsNotThereEmpty) {
  const testing::Bytes beacon = testing::Beacon(0xC0DBC0DB);
  const testing::Bytes stamp = testing::StampFrame(0x0102030405);
  std::string out;
  // The first log name holds a comma, so it is quoted. The second holds a double quote, which is
  // doubled inside the quotes, as the expected second line shows.
  AppendFrameCsvLine(out, FrameListingLogField("pass,1.kss"), Report(beacon, FrameVerdict::kRecord, 7));
  AppendFrameCsvLine(out, FrameListingLogField("a\"b.kss"), Report(stamp, FrameVerdict::kStamp, 0));
  // This keeps the first line with its newline, so its size counts that newline. The rest of `out`
  // is then exactly the second line.
  const std::string first = out.substr(0, out.find('\n') + 1);
  // `rfind(prefix, 0) == 0` checks that the line starts with the prefix. 86 is the beacon's length
  // in bytes, 7 its record number and ORIBI2 its source.
  EXPECT_EQ(first.rfind("\"pass,1.kss\",3,120,86,record,7,ORIBI2,0086A240", 0), 0u) << first;
  // Uppercase hex of the unescaped bytes: the counter's C0 DB C0 DB as they were sent.
  EXPECT_NE(first.find("C0DBC0DB"), std::string::npos) << first;
  // The line is the fixed fields plus two hex characters for each of the 86 bytes. The hex must
  // therefore be the last field, and nothing follows it but the newline.
  EXPECT_EQ(first.size(), std::string("\"pass,1.kss\",3,120,86,record,7,ORIBI2,\n").size() + 2 * 86);
  // A stamp frame has no record and no source, so both fields are empty. Its 9 bytes give 18 hex
  // digits.
  EXPECT_EQ(out.substr(first.size()), "\"a\"\"b.kss\",3,120,9,stamp,,,090000000102030405\n");
}

TEST(FrameListingTextTest, JsonLinesAreOneValidObjectEach) {
  const testing::Bytes beacon = testing::Beacon(1);
  const testing::Bytes short_frame{0x00, 0x01};
  // The names hold quotes, a backslash, a newline, a byte that is not UTF-8, a tab and DEL. Each
  // must still give lines that the checker accepts as single objects.
  const std::string logs[] = {"pass.kss", "say \"hi\"\\\n.kss", std::string("M\xfcnchen.kss"),
                              std::string("tab\t\x7f.kss")};
  for (const std::string& log : logs) {
    std::string out;
    AppendFrameJsonLine(out, FrameListingLogJson(log), Report(beacon, FrameVerdict::kRecord, 2));
    AppendFrameJsonLine(out, FrameListingLogJson(log), Report(short_frame, FrameVerdict::kTooShort, 0));
    ASSERT_EQ(out.back(), '\n');
    const std::string first = out.substr(0, out.find('\n'));
    // The second line starts after the first line's newline and drops the final newline. Its
    // length is out.size() - first.size() - 2.
    const std::string second = out.substr(first.size() + 1, out.size() - first.size() - 2);
    const auto a = ParseJsonObjectLine(first);
    const auto b = ParseJsonObjectLine(second);
    ASSERT_TRUE(a) << first;
    ASSERT_TRUE(b) << second;
    EXPECT_EQ(a->at("record").text, "2");
    EXPECT_EQ(a->at("source").text, "ORIBI2");
    EXPECT_EQ(a->at("verdict").text, "record");
    EXPECT_EQ(a->at("offset").kind, JsonMember::Kind::kNumber);
    // For a frame too short to decode, record and source are JSON null, not empty strings.
    EXPECT_EQ(b->at("record").text, "null");
    EXPECT_EQ(b->at("source").text, "null");
    EXPECT_EQ(b->at("hex").text, "0001");
    EXPECT_EQ(b->at("length").text, "2");
  }
  std::string out;
  AppendFrameJsonLine(out, FrameListingLogJson("say \"hi\"\\\n.kss"),
                      Report(short_frame, FrameVerdict::kTooShort, 0));
  // The parsed log string equals the name as given, so the quotes, backslash and newline are
  // escaped in a way that decodes back to the same bytes.
  EXPECT_EQ(ParseJsonObjectLine(out)->at("log").text, "say \"hi\"\\\n.kss");
}

TEST(FrameListingTextTest, ABeaconsObjectHoldsEveryChannelAsTheAnalysisTableWritesIt) {
  RecordStore store;
  FrameBytes frame{};
  const testing::Bytes beacon = testing::Beacon(123456);
  std::copy(beacon.begin(), beacon.end(), frame.begin());
  testing::PutU16(frame, 60, 0xF123);  // a battery temperature below zero
  testing::PutU16(frame, 79, 0x8001);  // the gyroscope's lowest rate
  store.Append(frame, RecordTime(1'710'498'060'250, true));
  store.Append(frame, RecordTime(1'710'498'070'000, false));

  std::string analysis;
  // The analysis table's line for record 1 is split at commas and the newline into fields, so that
  // each channel can be compared with its JSON value as text.
  AppendAnalysisTableLine(analysis, store.Records(1), nullptr, 0, 0);
  std::vector<std::string> fields_of_table;
  std::string field;
  for (const char c : analysis) {
    if (c == ',' || c == '\n') {
      fields_of_table.push_back(field);
      field.clear();
    } else {
      field.push_back(c);
    }
  }

  std::string line;
  AppendBeaconJsonLine(line, store.Records(1), 1);
  ASSERT_EQ(line.back(), '\n');
  line.pop_back();
  const auto object = ParseJsonObjectLine(line);
  ASSERT_TRUE(object) << line;
  // The object has utc_time, record and one member per channel, and no other members.
  EXPECT_EQ(object->size(), 2u + kChannelCount);
  EXPECT_EQ(object->at("utc_time").text, "2024-03-15T10:21:00.250Z");
  EXPECT_EQ(object->at("record").text, "1");
  bool some_decimals = false;
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const JsonMember& value = object->at(std::string(ChannelColumnName(ch)));
    EXPECT_EQ(value.kind, JsonMember::Kind::kNumber) << ChannelColumnName(ch);
    // The channel values start at the sixth field of the analysis line, after its five leading
    // fields.
    EXPECT_EQ(value.text, fields_of_table[5 + static_cast<std::size_t>(ch)]) << ChannelColumnName(ch);
    some_decimals = some_decimals || value.text.find('.') != std::string::npos;
  }
  // At least one channel must carry a decimal point, so the comparison is not only between whole
  // numbers.
  EXPECT_TRUE(some_decimals) << line;

  std::string decoded;
  AppendBeaconJsonLine(decoded, store.Records(2), 2);
  decoded.pop_back();
  EXPECT_EQ(ParseJsonObjectLine(decoded)->at("utc_time").text, "null");
}

// Each bad input breaks one rule. They are, in order: empty input, an array, two objects, a
// leading zero, a bare point, a trailing comma, single quotes, a raw control byte, a byte that is
// not UTF-8, a repeated key, NaN, an unknown escape, and a value without a key.
TEST(FrameListingTextTest, TheJsonCheckerRefusesWhatIsNotOneObject) {
  for (const std::string_view bad :
       {"", "[]", "{\"a\":1} {}", "{\"a\":01}", "{\"a\":1.}", "{\"a\":1,}", "{'a':1}",
        "{\"a\":\"\x01\"}", "{\"a\":\"\xff\"}", "{\"a\":1,\"a\":2}", "{\"a\":NaN}",
        "{\"a\":\"\\x41\"}", "{\"a\":1,5}"}) {
    EXPECT_FALSE(ParseJsonObjectLine(bad)) << bad;
  }
  // Surrounding spaces, nested arrays and objects, a signed exponent, and both an escaped and a
  // raw non-ASCII character are all accepted.
  EXPECT_TRUE(ParseJsonObjectLine(" {\"a\":[1,{\"b\":null}],\"c\":-0.5e+3,\"d\":\"\\u00e9\xc3\xa9\"} "));
}

}  // namespace
}  // namespace oribi2
