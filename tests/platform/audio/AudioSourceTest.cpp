/*
 * Checks audio sources without sound output, through the event record and the playing state kept
 * by the audio system. The fixture registers a one-second clip and loads two sources that use it,
 * one idle and one looping from the start. The tests cover the order of recorded events, how long
 * a clip lasts under time scaling and pause, and the limit on the record's size.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "support/Fixture.h"

namespace sky {
namespace {

class AudioSourceTest : public testing::Headless {
protected:
    // The clip is added to the assets before the load because the scene refers to it by its name.
    void SetUp() override {
        clip = std::make_shared<AudioClip>();
        clip->name = "Alarm";
        clip->length = 1.0f;
        rt().assets().Add(clip);
        LoadJson(
            R"({"objects":[{"name":"TimeAlert","components":[{"type":"AudioSource","clip":"Alarm"}]},
                                {"name":"Music","components":[{"type":"AudioSource","clip":"Alarm","loop":true,"playOnAwake":true}]}]})");
        Step();
    }
    // Flattens each record to "what clip source", so a whole sequence can be compared at once.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (auto& e : Audio::state().events) out.push_back(e.what + " " + e.clip + " " + e.source);
        return out;
    }
    std::shared_ptr<AudioClip> clip;
};

TEST_F(AudioSourceTest, PlayStopAndOneShotsAreRecordedInOrder) {
    auto& src = Get<AudioSource>("/TimeAlert");
    EXPECT_FALSE(src.isPlaying());
    src.Play();
    EXPECT_TRUE(src.isPlaying());
    src.PlayOneShot(clip);
    AudioSource::PlayClipAtPoint(clip, {1, 2, 3});
    src.Stop();
    src.Stop();  // stopping a stopped source records nothing
    EXPECT_FALSE(src.isPlaying());
    // Music comes first because it plays on awake, during the setup. A clip played at a point has
    // no source object, so its position is written in that place.
    EXPECT_EQ(Events(),
              (std::vector<std::string>{
                  "play Alarm /Music", "play Alarm /TimeAlert", "oneshot Alarm /TimeAlert",
                  "at-point Alarm (1.0, 2.0, 3.0)", "stop Alarm /TimeAlert"}));
}

TEST_F(AudioSourceTest, AClipEndsAfterItsLengthInRealTimeAndThePauseHoldsIt) {
    auto& src = Get<AudioSource>("/TimeAlert");
    auto& music = Get<AudioSource>("/Music");
    src.Play();
    // At this scale a clip that followed game time would have had just 0.55 s by the end. In real
    // time it gets 0.5 s, nothing during the pause, then 0.4 s and 0.2 s: still playing at 0.9 s,
    // finished at 1.1 s.
    Time::SetTimeScale(0.5f);  // sound does not slow with the game
    Advance(0.5);
    Audio::SetPaused(true);
    EXPECT_TRUE(Audio::paused());
    Advance(2.0);  // held: still half a second to go
    EXPECT_TRUE(src.isPlaying());
    Audio::SetPaused(false);
    Advance(0.4);
    EXPECT_TRUE(src.isPlaying());
    Advance(0.2);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(music.isPlaying());  // looping
    // An inactive source is not playing.
    Find("/Music").SetActive(false);
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(AudioSourceTest, TheRecordStaysBounded) {
    auto& src = Get<AudioSource>("/TimeAlert");
    for (int i = 0; i < 10000; ++i) src.PlayOneShot(clip);
    // Far more events were made than may be kept, so older ones must be dropped while the newest
    // stays at the back.
    EXPECT_LE(Audio::state().events.size(), 4097u);
    EXPECT_EQ(Audio::state().events.back().what, "oneshot");
}

}  // namespace
}  // namespace sky
