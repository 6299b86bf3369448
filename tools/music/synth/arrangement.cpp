#include "synth/arrangement.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <stdexcept>

#include "synth/effects.h"
#include "synth/instruments.h"

namespace music {
namespace {

// ---------------------------------------------------------------------------------------------
// Pitch names ("C4" = 60, "F#3", "Bb2") so the score reads like a score.
double Pitch(const char* name) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') throw std::invalid_argument(name);
    int semitone = kSemitone[letter - 'A'];
    const char* rest = name + 1;
    if (*rest == '#') { ++semitone; ++rest; }
    else if (*rest == 'b') { --semitone; ++rest; }
    const int octave = *rest - '0';
    return 12.0 * (octave + 1) + semitone;
}

// ---------------------------------------------------------------------------------------------
// Harmony. Each chord holds from its start until the next one begins.
struct Chord {
    double start;
    const char* root;                   // bass note
    std::vector<const char*> voicing;   // pad notes, low to high
};

const std::vector<Chord>& Harmony() {
    static const std::vector<Chord> chords = {
        // Intro: the swell, then the motif's landing on F as the planet comes to rest.
        {0.0, "D2", {"D3", "A3", "E4", "F4"}},
        {9.25, "F2", {"F3", "A3", "C4", "E4", "G4"}},
        // The moon: the arpeggio enters; a dominant at the end leads into the beat.
        {11.0, "D2", {"F3", "A3", "D4", "E4"}},
        {13.0, "Bb1", {"F3", "Bb3", "D4", "C5"}},
        {15.0, "F2", {"F3", "A3", "C4", "G4"}},
        {17.0, "C2", {"E3", "G3", "C4", "D4"}},
        {19.0, "G1", {"F3", "Bb3", "D4", "G4"}},
        {20.0, "A1", {"E3", "A3", "C#4", "G4"}},
        // The beat: three-bar phrases, one per ship.
        {21.0, "D2", {"F3", "A3", "D4", "E4"}},
        {23.0, "Bb1", {"F3", "Bb3", "D4", "C5"}},
        {25.0, "C2", {"E3", "G3", "C4", "D4"}},
        {27.0, "D2", {"F3", "A3", "D4", "E4"}},
        {29.0, "Bb1", {"F3", "Bb3", "D4", "C5"}},
        {31.0, "C2", {"E3", "G3", "C4", "D4"}},
        {33.0, "D2", {"F3", "A3", "D4", "E4"}},
        {35.0, "Bb1", {"F3", "Bb3", "D4", "C5"}},
        {37.0, "G1", {"F3", "Bb3", "D4", "G4"}},
        {39.0, "A1", {"E3", "A3", "C#4", "G4"}},  // a two-beat bar: the fill before the pair
        {40.0, "D2", {"F3", "A3", "D4", "E4"}},
        {42.0, "Bb1", {"F3", "Bb3", "D4", "C5"}},
        {43.0, "C2", {"E3", "G3", "C4", "D4"}},
        // The swing: up a whole step to E minor through its sixth and seventh.
        {44.0, "C2", {"G3", "B3", "C4", "E4"}},
        {46.0, "D2", {"F#3", "A3", "D4", "E4"}},
        {48.0, "E2", {"G3", "B3", "E4", "F#4"}},
        {50.0, "C2", {"G3", "B3", "C4", "E4"}},
        // Winding down to the final E minor.
        {52.0, "G1", {"G3", "B3", "D4", "A4"}},
        {54.0, "D2", {"F#3", "A3", "D4", "E4"}},
        {56.0, "E2", {"G3", "B3", "E4", "F#4"}},
    };
    return chords;
}

constexpr double kFinalChordLength = 1.2;  // the last chord is released at 57.2 s

std::size_t ChordIndexAt(double t) {
    const auto& chords = Harmony();
    std::size_t index = 0;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        if (chords[i].start <= t + 1e-9) index = i;
    }
    return index;
}

double ChordEnd(std::size_t index) {
    const auto& chords = Harmony();
    return index + 1 < chords.size() ? chords[index + 1].start : chords[index].start + kFinalChordLength;
}

// Piecewise-linear automation through (time, value) points; flat outside them.
double Curve(std::initializer_list<std::pair<double, double>> points, double t) {
    const auto* first = points.begin();
    if (t <= first->first) return first->second;
    for (const auto* p = first; p + 1 != points.end(); ++p) {
        const auto& a = *p;
        const auto& b = *(p + 1);
        if (t <= b.first) return a.second + (b.second - a.second) * (t - a.first) / (b.first - a.first);
    }
    return (points.end() - 1)->second;
}

// Times from `from` (inclusive) to `to` (exclusive) every `step` seconds.
std::vector<double> Grid(double from, double to, double step) {
    std::vector<double> times;
    for (int i = 0;; ++i) {
        const double t = from + step * i;
        if (t >= to - 1e-9) break;
        times.push_back(t);
    }
    return times;
}

// Deterministic small velocity variations, so repeated hits do not sound machine-stamped.
class Humaniser {
public:
    explicit Humaniser(std::uint64_t seed) : m_noise(seed) {}
    double Vary(double velocity, double amount) { return velocity * (1.0 + amount * m_noise.Next()); }

private:
    Noise m_noise;
};

bool IsNear(double t, std::initializer_list<double> times) {
    for (double x : times) {
        if (std::fabs(t - x) < 1e-6) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Parts.

StereoBuffer Pads(std::size_t frames) {
    StereoBuffer out(frames);
    const auto& chords = Harmony();
    std::vector<Note> intro, body;
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const double start = chords[i].start;
        const double length = ChordEnd(i) - start;
        // The whole demo fades in over six seconds; the music swells with it.
        // Pads carry the intro and the break and step back under the beat.
        double velocity = Curve({{0.0, 0.62}, {11.0, 0.55}, {20.0, 0.55}, {21.0, 0.42}, {43.0, 0.42},
                                 {44.0, 0.6}, {47.0, 0.6}, {48.0, 0.48}, {51.0, 0.48}, {52.0, 0.4}, {56.0, 0.22}},
                                start);
        for (const char* name : chords[i].voicing) {
            Note note{start, length, Pitch(name), velocity};
            (start == 0.0 ? intro : body).push_back(note);
        }
    }
    // The low D under the swell, and the roots below the pad until the bass enters at 15 s.
    intro.push_back({0.0, 9.25, Pitch("D2"), 0.45});
    for (std::size_t i = 0; i < chords.size() && chords[i].start < 15.0; ++i) {
        if (chords[i].start > 0.0) {
            body.push_back({chords[i].start, ChordEnd(i) - chords[i].start, Pitch(chords[i].root), 0.4});
        }
    }
    auto cutoff = [](double t) {
        return Curve({{0.0, 220.0}, {6.0, 2200.0}, {9.25, 3000.0}, {21.0, 3800.0}, {43.9, 3600.0},
                      {44.0, 1800.0}, {47.9, 5500.0}, {52.0, 4200.0}, {58.0, 1000.0}},
                     t);
    };
    // The swell: a linear attack shaped once more by a linear ramp rises evenly to the ear,
    // from true silence.
    StereoBuffer swell(frames);
    RenderPad(swell, intro, Adsr{4.5, 1.0, 1.0, 0.5}, cutoff, 0xA11CEu);
    const std::size_t rampEnd = SecondsToFrame(4.5);
    for (std::size_t i = 0; i < rampEnd; ++i) {
        const float ramp = static_cast<float>(i) / static_cast<float>(rampEnd);
        swell.left[i] *= ramp;
        swell.right[i] *= ramp;
    }
    out.Mix(swell, 1.0f);
    RenderPad(out, body, Adsr{0.12, 1.0, 1.0, 0.35}, cutoff, 0xB0B5u);
    return out;
}

// Rising with the planet, one short note every beat from 4.25 s.
std::vector<Note> RisingMotifNotes() {
    std::vector<Note> notes;
    const char* rise[] = {"A3", "D4", "E4", "F4", "A4", "C5", "D5", "E5", "F5", "G5"};
    for (int i = 0; i < 10; ++i) {
        notes.push_back({4.25 + kBeatSeconds * i, 0.3, Pitch(rise[i]), 0.5 + 0.025 * i});
    }
    return notes;
}

// Long bell notes: the landing of the motif as the planet comes to rest at 9.25 s, the moon, the
// swing and the farewell.
std::vector<Note> RingingBellNotes() {
    std::vector<Note> notes;
    notes.push_back({9.25, 1.5, Pitch("A5"), 1.0});
    notes.push_back({9.25, 1.5, Pitch("F4"), 0.5});
    // The moon's chime.
    notes.push_back({11.0, 1.0, Pitch("D6"), 0.55});
    notes.push_back({11.0, 1.0, Pitch("A5"), 0.35});
    // The swing: a two-octave climb through C major seven and D, landing on B as the view settles.
    const char* swing[] = {"G4", "B4", "C5", "E5", "G5", "B5", "C6", "E6",
                           "F#4", "A4", "D5", "E5", "F#5", "A5", "D6", "E6"};
    for (int i = 0; i < 16; ++i) {
        notes.push_back({44.0 + 0.25 * i, 0.2, Pitch(swing[i]), 0.4 + 0.02 * (i % 8)});
    }
    notes.push_back({48.0, 1.5, Pitch("B5"), 0.8});
    // Farewell over the last chords.
    notes.push_back({54.0, 0.8, Pitch("F#5"), 0.5});
    notes.push_back({54.5, 0.8, Pitch("A5"), 0.45});
    notes.push_back({56.0, 1.2, Pitch("E5"), 0.6});
    notes.push_back({56.0, 1.2, Pitch("B5"), 0.4});
    return notes;
}

std::vector<Note> ArpeggioNotes() {
    std::vector<Note> notes;
    // Up and down through the chord an octave above the pad, one note per eighth.
    static constexpr int kShape[] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (double t : Grid(11.0, 56.0, 0.25)) {
        const Chord& chord = Harmony()[ChordIndexAt(t)];
        std::vector<double> tones;
        for (const char* name : chord.voicing) tones.push_back(Pitch(name) + 12.0);
        tones.push_back(tones.front() + 12.0);
        const int step = static_cast<int>(std::lround((t - 11.0) / 0.25));
        const double pitch = tones[static_cast<std::size_t>(kShape[step % 8]) % tones.size()];
        const bool onBeat = std::fmod(t, 0.5) < 1e-6;
        double velocity = onBeat ? 0.85 : 0.6;
        velocity *= Curve({{11.0, 0.55}, {15.0, 0.85}, {21.0, 0.9}, {51.0, 0.9}, {56.0, 0.25}}, t);
        notes.push_back({t, 0.16, pitch, velocity});
    }
    return notes;
}

std::vector<Note> LeadNotes() {
    struct Line {
        double bar;
        std::vector<std::pair<double, std::pair<double, const char*>>> notes;  // beat, (beats, pitch)
    };
    static const Line lines[] = {
        {27.0, {{0, {1.5, "D5"}}, {1.5, {0.5, "C5"}}, {2, {1, "A4"}}, {3, {0.5, "F4"}}, {3.5, {0.5, "A4"}}}},
        {29.0, {{0, {2, "D5"}}, {2, {1, "F5"}}, {3, {1, "E5"}}}},
        {31.0, {{0, {1.5, "E5"}}, {1.5, {0.5, "D5"}}, {2, {2, "C5"}}}},
        {33.0, {{0, {1.5, "A5"}}, {1.5, {0.5, "G5"}}, {2, {1, "F5"}}, {3, {0.5, "E5"}}, {3.5, {0.5, "D5"}}}},
        {35.0, {{0, {3, "F5"}}, {3, {1, "D5"}}}},
        {37.0, {{0, {1.5, "G5"}}, {1.5, {0.5, "F5"}}, {2, {1, "D5"}}, {3, {1, "Bb4"}}}},
        {39.0, {{0, {1, "C#5"}}, {1, {1, "E5"}}}},
        {40.0, {{0, {2, "F5"}}, {2, {2, "A5"}}}},
        {42.0, {{0, {1, "Bb5"}}, {1, {1, "A5"}}, {2, {1, "G5"}}, {3, {1, "E5"}}}},
        {48.0, {{0, {2, "B5"}}, {2, {1, "A5"}}, {3, {1, "G5"}}}},
        {50.0, {{0, {2, "E5"}}, {2, {1, "D5"}}, {3, {1, "E5"}}}},
        {52.0, {{0, {3, "D5"}}}},
    };
    std::vector<Note> notes;
    for (const Line& line : lines) {
        for (const auto& [beat, rest] : line.notes) {
            const auto& [beats, name] = rest;
            // Slightly detached, as phrased by a player; louder at the climaxes.
            const double start = line.bar + beat * kBeatSeconds;
            const double velocity = (line.bar >= 40.0 && line.bar < 44.0) || line.bar == 48.0 ? 1.0 : 0.85;
            notes.push_back({start, beats * kBeatSeconds - 0.04, Pitch(name), velocity});
        }
    }
    return notes;
}

std::vector<Note> BassNotes() {
    std::vector<Note> notes;
    const auto& chords = Harmony();
    auto root = [&](double t) { return Pitch(chords[ChordIndexAt(t)].root); };
    // Long notes under the arpeggio once it has settled.
    for (double t : {15.0, 17.0, 19.0, 20.0}) {
        notes.push_back({t, (t < 19.0 ? 2.0 : 1.0) - 0.05, root(t), 0.7});
    }
    // Driving eighths with the beat; the offbeat of the second and fourth beats jumps an octave.
    auto drive = [&](double from, double to) {
        for (double t : Grid(from, to, 0.25)) {
            const bool octave = t >= 27.0 && (IsNear(std::fmod(t, 1.0), {0.75}));
            const double velocity = std::fmod(t, 0.5) < 1e-6 ? 0.95 : 0.72;
            notes.push_back({t, 0.19, root(t) + (octave ? 12.0 : 0.0), velocity});
        }
    };
    drive(21.0, 44.0);
    // The break holds its roots; the drive returns with the drums.
    notes.push_back({44.0, 1.95, Pitch("C2"), 0.8});
    notes.push_back({46.0, 1.95, Pitch("D2"), 0.8});
    drive(48.0, 52.0);
    notes.push_back({52.0, 1.9, Pitch("G1"), 0.55});
    notes.push_back({54.0, 1.9, Pitch("D2"), 0.42});
    notes.push_back({56.0, kFinalChordLength, Pitch("E2"), 0.35});
    return notes;
}

// ---------------------------------------------------------------------------------------------
// Drums.

struct DrumScore {
    std::vector<Note> kick, snare, closedHat, openHat, tom, crash;
};

DrumScore Drums() {
    DrumScore d;
    Humaniser human(0xD2D2u);
    auto hit = [&](std::vector<Note>& part, double t, double velocity, double pitch = 0.0) {
        part.push_back({t, 0.0, pitch, std::clamp(human.Vary(velocity, 0.06), 0.0, 1.0)});
    };
    // Four on the floor while the ships fly; the break and the ending leave room.
    // The ships' cues are accented; tom runs and rolls take the kick's place in their beats.
    auto kickVelocity = [](double t) { return IsNear(t, {21.0, 27.0, 33.0, 35.0, 40.0, 44.0, 48.0}) ? 1.0 : 0.88; };
    for (double t : Grid(21.0, 44.0, 0.5)) {
        if (IsNear(t, {26.5, 32.5, 34.5, 39.5, 43.5})) continue;
        hit(d.kick, t, kickVelocity(t));
    }
    hit(d.kick, 44.0, 1.0);
    for (double t : Grid(48.0, 52.0, 0.5)) hit(d.kick, t, kickVelocity(t));
    for (double t : {52.0, 53.0}) hit(d.kick, t, 0.85);
    hit(d.kick, 56.0, 0.4);

    // Backbeat from the second ship on (bars of four beats starting on whole seconds).
    for (double t : Grid(27.5, 44.0, 1.0)) {
        if (IsNear(t, {32.5, 39.5, 43.5})) continue;
        hit(d.snare, t, 0.9);
    }
    for (double t : Grid(48.5, 52.0, 1.0)) hit(d.snare, t, 0.9);

    // Hats: offbeat eighths with the beat, sixteenths from the third ship, open on the offbeat
    // once the pair's rolls begin.
    for (double t : Grid(21.0, 44.0, 0.125)) {
        const double inBeat = std::fmod(t, 0.5);
        const bool offbeat = std::fabs(inBeat - 0.25) < 1e-6;
        if (t >= 39.0 && t < 40.0) continue;  // the fill bar
        if (t >= 35.0 && offbeat) {
            hit(d.openHat, t, 0.8);
        } else if (offbeat) {
            hit(d.closedHat, t, 0.9);
        } else if (t >= 33.0) {
            hit(d.closedHat, t, inBeat < 1e-6 ? 0.55 : 0.4);
        }
    }
    for (double t : Grid(44.5, 47.0, 0.125)) hit(d.closedHat, t, 0.25 + 0.1 * (t - 44.5));
    for (double t : Grid(48.0, 52.0, 0.125)) {
        const double inBeat = std::fmod(t, 0.5);
        if (std::fabs(inBeat - 0.25) < 1e-6) hit(d.openHat, t, 0.8);
        else hit(d.closedHat, t, inBeat < 1e-6 ? 0.55 : 0.4);
    }
    for (double t : Grid(52.25, 54.0, 0.5)) hit(d.closedHat, t, 0.6 - 0.15 * (t - 52.25));

    // Fills: toms down the kit before the second ship, a snare run before the third, a tom run
    // into the pair's rolls, a full roll in the two-beat bar before the pair, and a run into the
    // break; the break ends with a long roll as the view settles.
    static constexpr double kToms[] = {210.0, 210.0, 165.0, 165.0, 130.0, 130.0, 100.0, 100.0};
    for (int i = 0; i < 8; ++i) hit(d.tom, 26.0 + 0.125 * i, 0.75 + 0.03 * i, kToms[i]);
    // Rolls overlap their hits' tails, so they climb to less than a full hit.
    for (int i = 0; i < 8; ++i) hit(d.snare, 32.0 + 0.125 * i, 0.35 + 0.05 * i);
    for (int i = 0; i < 4; ++i) hit(d.tom, 34.5 + 0.125 * i, 0.8, kToms[2 * i]);
    for (int i = 0; i < 16; ++i) hit(d.snare, 39.0 + 0.0625 * i, 0.2 + 0.025 * i);
    for (int i = 0; i < 4; ++i) hit(d.snare, 43.5 + 0.125 * i, 0.45 + 0.08 * i);
    for (int i = 0; i < 8; ++i) hit(d.snare, 47.0 + 0.0625 * i, 0.12 + 0.025 * i);
    for (int i = 0; i < 8; ++i) hit(d.snare, 47.5 + 0.0625 * i, 0.3 + 0.03 * i);

    for (double t : {21.0, 27.0, 33.0, 35.0, 40.0, 44.0, 48.0}) hit(d.crash, t, t == 35.0 ? 0.8 : 1.0);
    hit(d.crash, 52.0, 0.6);
    return d;
}

std::vector<double> Times(const std::vector<Note>& notes) {
    std::vector<double> times;
    for (const Note& n : notes) times.push_back(n.start);
    return times;
}

StereoBuffer WithEffects(const StereoBuffer& dry, double delaySeconds, double delayFeedback, double delayLevel,
                         StereoBuffer& reverbSend, double reverbLevel) {
    StereoBuffer out = dry;
    if (delayLevel > 0.0) {
        const StereoBuffer echoes = PingPongDelay(dry, delaySeconds, delayFeedback, 3500.0);
        out.Mix(echoes, static_cast<float>(delayLevel));
        reverbSend.Mix(echoes, static_cast<float>(reverbLevel * 0.5));
    }
    reverbSend.Mix(dry, static_cast<float>(reverbLevel));
    return out;
}

}  // namespace

const std::vector<Cue>& PictureCues() {
    static const std::vector<Cue> cues = {
        {4.25, "planet rises"}, {9.25, "planet at rest"}, {11.0, "moon"}, {21.0, "first ship"},
        {27.0, "second ship"},  {33.0, "third ship"},     {35.0, "full rolls"}, {40.0, "the pair"},
        {44.0, "swing begins"}, {49.0, "swing ends"},     {51.0, "fade out"}, {57.0, "black"},
        {60.0, "end"},
    };
    return cues;
}

std::vector<Stem> RenderStems() {
    const std::size_t frames = SecondsToFrame(kTrackSeconds);
    StereoBuffer reverbSend(frames);
    const DrumScore drums = Drums();
    const std::vector<double> kicks = Times(drums.kick);

    std::vector<Stem> stems;
    {
        StereoBuffer pads = Pads(frames);
        DuckUnderHits(pads, kicks, 0.35, 0.12);
        stems.push_back({"pads", WithEffects(pads, 0.0, 0.0, 0.0, reverbSend, 0.35)});
    }
    {
        StereoBuffer bells(frames);
        RenderBell(bells, RisingMotifNotes(), 0.1, 0.35);
        RenderBell(bells, RingingBellNotes(), 0.1, 1.6);
        stems.push_back({"bells", WithEffects(bells, 0.75, 0.45, 0.4, reverbSend, 0.55)});
    }
    {
        StereoBuffer pluck(frames);
        auto brightness = [](double t) {
            return Curve({{11.0, 900.0}, {21.0, 2600.0}, {44.0, 3000.0}, {44.01, 1500.0}, {48.0, 3400.0},
                          {52.0, 2800.0}, {56.0, 1000.0}},
                         t);
        };
        RenderPluck(pluck, ArpeggioNotes(), -0.15, brightness);
        DuckUnderHits(pluck, kicks, 0.3, 0.1);
        stems.push_back({"arpeggio", WithEffects(pluck, 0.375, 0.38, 0.45, reverbSend, 0.3)});
    }
    {
        StereoBuffer lead(frames);
        RenderLead(lead, LeadNotes());
        stems.push_back({"lead", WithEffects(lead, 0.375, 0.3, 0.22, reverbSend, 0.3)});
    }
    {
        StereoBuffer bass(frames);
        RenderBass(bass, BassNotes());
        DuckUnderHits(bass, kicks, 0.5, 0.07);
        stems.push_back({"bass", bass});
    }
    {
        StereoBuffer kit(frames);
        RenderKick(kit, drums.kick);
        RenderSnare(kit, drums.snare, 0x5A4Eu);
        RenderHiHat(kit, drums.closedHat, 0.25, false, 0x4A7u);
        RenderHiHat(kit, drums.openHat, -0.2, true, 0x0BE4u);
        RenderTom(kit, drums.tom, 0.0);
        RenderCrash(kit, drums.crash, 0xC4A5u);
        StereoBuffer room(frames);
        RenderSnare(room, drums.snare, 0x5A4Eu);
        RenderTom(room, drums.tom, 0.0);
        reverbSend.Mix(room, 0.25f);
        stems.push_back({"drums", kit});
    }
    {
        StereoBuffer risers(frames);
        RenderRiser(risers, 17.0, 4.0, 0.16, 0x71u);
        RenderRiser(risers, 33.0, 2.0, 0.08, 0x72u);
        RenderRiser(risers, 37.0, 3.0, 0.12, 0x73u);
        RenderRiser(risers, 46.0, 2.0, 0.14, 0x74u);
        stems.push_back({"risers", WithEffects(risers, 0.0, 0.0, 0.0, reverbSend, 0.3)});
    }
    stems.push_back({"reverb", Reverb(reverbSend, 2.4, 5500.0, 0.025)});
    return stems;
}

StereoBuffer MixStems(const std::vector<Stem>& stems) {
    StereoBuffer mix(SecondsToFrame(kTrackSeconds));
    for (const Stem& stem : stems) mix.Mix(stem.audio, 1.0f);
    HighPass(mix, 28.0);
    HighShelf(mix, 3500.0, 3.5);
    // Everything has decayed by 60 s; this last fade only guarantees digital silence at the end
    // of the file, whatever the reverb leaves.
    const std::size_t fadeStart = SecondsToFrame(59.2);
    const std::size_t fadeEnd = SecondsToFrame(60.0);
    for (std::size_t i = fadeStart; i < mix.Frames(); ++i) {
        const double u = i >= fadeEnd ? 1.0 : static_cast<double>(i - fadeStart) / static_cast<double>(fadeEnd - fadeStart);
        const float g = static_cast<float>(0.5 + 0.5 * std::cos(std::numbers::pi * u));
        mix.left[i] *= g;
        mix.right[i] *= g;
    }
    return mix;
}

}  // namespace music
