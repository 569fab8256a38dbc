/*
 * Checks how written note lines become timed notes and how those are mixed into a loop of samples.
 * ParseNotes turns text into start beat, length in beats and pitch numbers; LoopMix reads the same
 * text, asks a Voice for the samples of a frequency held for some seconds, and lays them into a
 * buffer as long as its SongForm. The voices here are small lambdas that record or encode their
 * arguments, so the tests can tell what was asked of them.
 */
#include "audio/Notation.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace moonbrew::synth
{
namespace
{

TEST(Notation, LineReadsNotesChordsRestsAndLengths)
{
    // The 4 is the number of beats in a bar. A note without a length takes one beat, and a rest
    // moves time on without an entry: 1 + 0.5 + 0.5 + 2 fills the first bar, so the chord starts
    // at beat 4.
    const std::vector<WrittenNote> line = ParseNotes("D4 F4:0.5 A4:0.5 -:2 | D3+F3+A3:3 -", 4);
    const std::vector<WrittenNote> expected = {
        {0.0f, 1.0f, {62}},
        {1.0f, 0.5f, {65}},
        {1.5f, 0.5f, {69}},
        {4.0f, 3.0f, {50, 53, 57}},
    };
    EXPECT_EQ(line, expected);
}

TEST(Notation, SlipsInALineAreRejected)
{
    // The first text is wrong because its bar line comes after one beat of four. The others break
    // the form of a note, its chord or its length.
    for (const std::string_view text :
         {"C4 | D4", "C4:x", "C4:0", "C4:-1", "C4:1:2", "H4", "C4+", "+E4", "C4++E4", ":2", "C4:", "c4"})
    {
        EXPECT_THROW(ParseNotes(text, 4), std::invalid_argument) << "'" << text << "'";
    }
}

TEST(Notation, SongFormKnowsItsLength)
{
    // Bars times beats times 60 over the tempo: 8 * 3 * 60 / 72 = 20 seconds.
    EXPECT_FLOAT_EQ((SongForm{72.0f, 3, 8}.Seconds()), 20.0f);
    EXPECT_FLOAT_EQ((SongForm{120.0f, 4, 8}.Seconds()), 16.0f);
    EXPECT_FLOAT_EQ((SongForm{96.0f, 4, 8}.Seconds()), 20.0f);
}

TEST(Notation, LoopMixBringsWhatRingsPastTheEndBackToTheStart)
{
    // The loop lasts four seconds. A one-second sound at 3.5 s runs to 4.5 s, so its second half
    // lands on 0 to 0.5 s, at half loudness like the first.
    LoopMix mix(SongForm{60.0f, 4, 1});
    mix.Add(Samples(SampleCount(1.0f), 1.0f), 3.5f, 0.5f);

    const Samples& samples = mix.Mix();
    ASSERT_EQ(samples.size(), SampleCount(4.0f));
    EXPECT_FLOAT_EQ(samples[SampleCount(3.75f)], 0.5f);
    EXPECT_FLOAT_EQ(samples[SampleCount(0.25f)], 0.5f);
    EXPECT_FLOAT_EQ(samples[SampleCount(2.0f)], 0.0f);
}

TEST(Notation, LoopMixPlaysEachNoteOnItsBeatForItsLength)
{
    struct Heard
    {
        float frequency;
        float held;
    };
    std::vector<Heard> heard;
    const Voice click = [&](float frequency, float held)
    {
        // A single sample of 1 marks where a note starts, and the sum there shows how many notes
        // start together.
        heard.push_back({frequency, held});
        return Samples{1.0f};
    };
    LoopMix mix(SongForm{120.0f, 4, 1});
    // A beat is half a second at this tempo. The chord starts at beat 2, which is 1.0 s, and its
    // two beats are held for 1.0 s; the voice is called once for each of its notes.
    mix.Play("A4 -:1 A3+A5:2", 1.0f, click);

    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FLOAT_EQ(heard[0].frequency, 440.0f);
    EXPECT_FLOAT_EQ(heard[0].held, 0.5f);
    EXPECT_FLOAT_EQ(heard[1].frequency, 220.0f);
    EXPECT_FLOAT_EQ(heard[2].frequency, 880.0f);
    EXPECT_FLOAT_EQ(heard[2].held, 1.0f);
    const Samples& samples = mix.Mix();
    EXPECT_FLOAT_EQ(samples[0], 1.0f);
    EXPECT_FLOAT_EQ(samples[SampleCount(0.5f)], 0.0f);
    EXPECT_FLOAT_EQ(samples[SampleCount(1.0f)], 2.0f);
}

TEST(Notation, NotesAreReadAcrossLineBreaks)
{
    EXPECT_EQ(ParseNotes("C4:4 |\n  E4:2\tG4:2", 4).size(), 3u);
}

TEST(Notation, NoteAfterTheEndOfTheSongIsRejected)
{
    LoopMix mix(SongForm{120.0f, 4, 1});
    const Voice silent = [](float, float)
    {
        return Samples{};
    };
    // Four beats fill this one-bar song exactly. The E4 in the next line would start at beat 4,
    // where the song has already ended.
    EXPECT_NO_THROW(mix.Play("C4:4", 1.0f, silent));
    EXPECT_THROW(mix.Play("C4:4 | E4", 1.0f, silent), std::invalid_argument);
}

TEST(Notation, CachedVoiceRendersEachDistinctNoteOnce)
{
    int renders = 0;
    const auto counting = [&](float frequency, float held)
    {
        ++renders;
        return Samples{frequency, held};
    };
    // Both voices count into the same renders, since the lambda holds it by reference; the count
    // therefore runs on from 3 to 4 below.
    const Voice byNote = Cached(counting);
    const Voice byPitch = Cached(counting, HoldMatters::No);

    EXPECT_EQ(byNote(440.0f, 1.0f), (Samples{440.0f, 1.0f}));
    EXPECT_EQ(byNote(440.0f, 1.0f), (Samples{440.0f, 1.0f}));
    byNote(440.0f, 2.0f);
    byNote(220.0f, 1.0f);
    EXPECT_EQ(renders, 3);

    // The hold is left out of the comparison here, so the second call gets the samples of the
    // first.
    byPitch(440.0f, 1.0f);
    byPitch(440.0f, 2.0f);
    EXPECT_EQ(renders, 4);
}

TEST(Notation, CachedVoiceKeepsOnlyItsBudgetAndRendersTheSameAgain)
{
    int renders = 0;
    const auto counting = [&](float frequency, float held)
    {
        ++renders;
        // The hold sets the number of samples, so each call below states its own cost against the
        // budget of 10.
        return Samples(static_cast<std::size_t>(held), frequency);
    };
    const Voice voice = Cached(counting, HoldMatters::Yes, 10);

    voice(440.0f, 6.0f);
    voice(220.0f, 4.0f); // 10 samples kept: both
    voice(440.0f, 6.0f);
    EXPECT_EQ(renders, 2);
    voice(110.0f, 5.0f); // the oldest makes room
    // Six and five samples do not fit in 10 together, so the 440 note had to go for the 110 one.
    // This is render 4, and it must equal the first.
    EXPECT_EQ(voice(440.0f, 6.0f), (Samples(6, 440.0f)));
    EXPECT_EQ(renders, 4);
    voice(880.0f, 11.0f); // longer than the budget: made every time
    voice(880.0f, 11.0f);
    EXPECT_EQ(renders, 6);
}

} // namespace
} // namespace moonbrew::synth
