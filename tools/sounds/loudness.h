// Loudness (ITU-R BS.1770-4: K-weighting, 400 ms blocks, absolute and relative gates) and
// true peak (4x oversampling), and the normalisation that brings every sound to one level.
#pragma once

#include "dsp.h"

namespace soundgen {

/// Integrated loudness in LUFS. A mono buffer is measured as the game plays it, the same
/// signal on both speakers (3 dB above a single channel). A sound shorter than one 400 ms
/// block is measured as one block spanning the whole sound. circular treats the buffer as
/// one period of a loop, so the filters start in the state the loop leaves them in.
double integratedLoudness(const Buffer& buf, bool circular = false);

/// Highest absolute value of the signal reconstructed at four times the sample rate, linear.
double truePeak(const Buffer& buf, bool circular = false);

/// Highest absolute sample value, linear.
double samplePeak(const Buffer& buf);

/// The K-weighting filter of BS.1770 for a given sample rate (two sections in series).
struct KWeighting {
  Biquad shelf;
  Biquad highPass;
  static KWeighting forRate(double rate);
};

/// What normalise did.
struct NormaliseResult {
  double loudness = 0;    ///< LUFS reached
  double truePeakDb = 0;  ///< dBTP reached
  double limitedDb = 0;   ///< deepest gain reduction of the limiter, dB (0: untouched)
};

/// Scales buf to targetLufs and holds its true peak at or below ceilingDbtp with a
/// look-ahead limiter whose gain moves smoothly (no clicks). circular: buf is a loop.
NormaliseResult normalise(Buffer& buf, double targetLufs, double ceilingDbtp, bool circular);

/// How an encoded file, decoded again, matches what was encoded.
struct EncodingCheck {
  bool sameLength = false;  ///< same channels and samples: the decoder removed all padding
  double overallDb = 0;     ///< signal to coding error over the whole sound, dB
  double startDb = 0;       ///< the same over the first 50 ms
  double endDb = 0;         ///< and over the last 50 ms
};

/// Compares a decoded file with the original. For a loop, a start and an end as clean as
/// the rest, with the length unchanged, mean the seam survived the encoding.
EncodingCheck compareEncoded(const Buffer& original, const Buffer& decoded);

/// Checks these measurements against known values; prints each failure. 0 when all pass.
int runSelfTest();

}  // namespace soundgen
