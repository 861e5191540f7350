/*
 * Wraps a single sample as an instrument, moving its data in and pointing every note at sample 0.
 */
#include "tools/forge/modules/instruments.h"

#include <utility>

namespace forge::modules {

MxmInstrumentData instrument_of(MxmSampleData sample) {
  MxmInstrumentData instrument;
  instrument.note_to_sample.fill(0);
  instrument.samples.push_back(std::move(sample));
  return instrument;
}

}  // namespace forge::modules
