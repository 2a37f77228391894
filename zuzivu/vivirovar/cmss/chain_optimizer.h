#pragma once
// The rule-based optimiser of colour pipeline chains.
//
// A builder produces the plain sequence of stages (curves, a primaries
// matrix, XYZ -> DEF, a highlight scale, ...); optimize_chain shrinks it so
// that each pixel pays for as few elements as possible:
//
//   _transop_vect chain = {curves, primaries, xyz2def, scale};
//   optimize_chain(chain);          // now {curves, one matrix}
//
// Rules, in priority order; the first rule that matches anywhere (scanning
// from the front) is applied, then the scan restarts from rule 1:
//   1. an element whose is_identity() holds is dropped;
//   2. a diagonal Matrix3 becomes a Scale3 of its diagonal;
//   3. (E, Scale3) with E taking a following scale: E absorbs it;
//   4. (Scale3, E) with E taking a preceding scale: E absorbs it;
//   5. (E, Matrix3) with E taking a following matrix: E absorbs it.
// Every rule removes an element or turns a Matrix3 into a Scale3, so the
// optimiser always ends. Elements dropped or absorbed are deleted; the chain
// owns its elements (see transformation_op.h for the folding contract).

#include "vivirovar/cmss/transformation_op.h"

namespace vov::cmss {

// Optimises the chain in place, deleting the elements it removes.
void optimize_chain(_transop_vect& chain);

}  // namespace vov::cmss
