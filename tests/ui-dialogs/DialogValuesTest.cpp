/*
 * Checks the dialogs' value logic on plain strings and vectors, with no window involved. The
 * number checks turn a field's text into a verdict, a value and a message, StepIndexFromField
 * turns it into a valid step index, and CStepWorkingCopy collects edits to the steps of one song.
 * The tables hold the edge cases, and SCOPED_TRACE names the failing text.
 */
#include "ui/dialogs/DialogValues.h"

#include <gtest/gtest.h>

namespace {

using Verdict = FieldCheck::Verdict;

const std::string kBeatMessage =
    "Invalid beat count value. Please enter an integer between 0 and 682.\n";
const std::string kTempoMessage =
    "Invalid song tempo value. Please enter an integer between 20 and 255.\n";

// A null message stands for an empty one in the result. The value is compared only when the
// verdict is not Beep.
struct FieldCase {
    FieldCheck (*check)(std::string_view);
    const char* text;
    Verdict verdict;
    uint32_t value;
    const std::string* message;
};

TEST(DialogValuesTest, NumberFieldsAcceptTheirRangeBeepOnNonNumbersAndRefuseTheRest) {
    // A number too large for 32 bits is refused with the value held at 0xFFFFFFFF instead of
    // wrapping into the range. A sign, a letter or a leading space makes the text a non-number, so
    // "-1" beeps rather than being refused.
    const FieldCase cases[] = {
        {CheckBeatCountField, "682", Verdict::Accept, 682, nullptr},
        {CheckBeatCountField, "0", Verdict::Accept, 0, nullptr},
        {CheckBeatCountField, "0007", Verdict::Accept, 7, nullptr},
        {CheckBeatCountField, "683", Verdict::Refuse, 683, &kBeatMessage},
        {CheckBeatCountField, "99999999999999", Verdict::Refuse, 0xFFFFFFFF, &kBeatMessage},
        {CheckBeatCountField, "", Verdict::Beep, 0, nullptr},
        {CheckBeatCountField, "12a", Verdict::Beep, 0, nullptr},
        {CheckBeatCountField, "-1", Verdict::Beep, 0, nullptr},
        {CheckTempoField, "20", Verdict::Accept, 20, nullptr},
        {CheckTempoField, "255", Verdict::Accept, 255, nullptr},
        {CheckTempoField, "19", Verdict::Refuse, 19, &kTempoMessage},
        {CheckTempoField, "256", Verdict::Refuse, 256, &kTempoMessage},
        {CheckTempoField, "0", Verdict::Refuse, 0, &kTempoMessage},
        {CheckTempoField, " 120", Verdict::Beep, 0, nullptr},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldCheck result = c.check(c.text);
        EXPECT_EQ(result.verdict, c.verdict);
        if (c.verdict != Verdict::Beep) {
            EXPECT_EQ(result.value, c.value);
        }
        EXPECT_EQ(result.message, c.message ? *c.message : std::string());
    }
}

TEST(DialogValuesTest, StepFieldSelectsAStepOfTheSong) {
    const struct {
        const char* text;
        size_t count;
        // The field counts from 1 and the index from 0, so "3" gives 2. Numbers past the end give
        // the last step; zero, empty text and non-numbers give the first.
        size_t index;
    } cases[] = {{"3", 5, 2}, {"5", 5, 4}, {"9", 5, 4}, {"0", 5, 0},
                 {"", 5, 0},  {"x", 5, 0}, {"1", 1, 0}, {"99999999999", 255, 254}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StepIndexFromField(c.text, c.count), c.index);
    }
}

TEST(DialogValuesTest, WorkingCopyEditsOnlyTheCurrentStep) {
    const std::vector<CMmt8Step> song = {{1, 0xFF}, {2, 0xFF}, {3, 0xFF}, {4, 0xFF}, {5, 0xFF}};
    CStepWorkingCopy copy(song, 2);
    EXPECT_EQ(copy.Current(), 2u);
    // Field "2" is index 1 and "4" is index 3; the first edit must survive the move to the other
    // step.
    copy.SelectFromField("2");
    copy.SetPart(42);
    copy.SelectFromField("4");
    copy.SetMask(0x7F);
    copy.SetPart(100); // not a part: ignored
    std::vector<CMmt8Step> expected = song;
    expected[1].partNumber = 42;
    expected[3].trackMask = 0x7F;
    EXPECT_EQ(copy.Steps(), expected);

    // A start index past the end is held to the last step, 4 of 5.
    EXPECT_EQ(CStepWorkingCopy(song, 7).Current(), 4u);
    CStepWorkingCopy empty({}, 0);
    EXPECT_TRUE(empty.IsEmpty());
    // With no steps there is nothing to select, and edits must not create one.
    empty.SelectFromField("3");
    empty.SetPart(1);
    empty.SetMask(1);
    EXPECT_TRUE(empty.Steps().empty());
}

TEST(DialogValuesTest, ListEntriesAndMessages) {
    EXPECT_EQ(NumberedName(7, "Bass"), "07 Bass");
    EXPECT_EQ(NumberedName(99, ""), "99 ");
    // The length is passed explicitly so that the zero byte inside the name counts: three bytes of
    // prefix and three of name.
    EXPECT_EQ(NumberedName(0, std::string("a\0b", 3)), std::string("00 a\0b", 6));
    EXPECT_EQ(TrimTrailingLineFeeds("Text\n\n"), "Text");
    // The carriage return goes with the trailing line feed, while the break between A and B stays.
    EXPECT_EQ(TrimTrailingLineFeeds("A\nB\r\n"), "A\nB");
}

} // namespace
