// Row kernels of the 10-bit unpack: one taken source row into its output row. The scalar kernels
// handle any sampling step; the vector kernels handle blocks of 8 taken pairs for steps 1 and 2
// and report how many pairs they did, leaving the rest of the row to the scalar ones.
#ifndef KORVEL_IMAGE_YUV10BIT_UNPACK_ROWS_H
#define KORVEL_IMAGE_YUV10BIT_UNPACK_ROWS_H

#include <cstddef>
#include <cstdint>

namespace KorvelSpace {

constexpr uint8_t kOverExposedAbove = 252;  // 8-bit luma above this counts as over-exposed

// luma and chroma receive 2 bytes per pair (Y0 Y1 and U V); groups are pairStep bytes apart.
void UnpackRowYuvScalar(const uint8_t* groups, size_t pairStep, uint32_t pairs, uint8_t* luma, uint8_t* chroma);
// Returns the number of over-exposed samples written.
uint32_t UnpackRowYScalar(const uint8_t* groups, size_t pairStep, uint32_t pairs, uint8_t* luma);

// True when this machine runs the vector kernels.
bool UnpackRowsVectorAvailable();
// Do whole blocks of 8 pairs when divW is 1 or 2 and return the pairs done (0 otherwise). They
// read no byte outside the groups they take.
uint32_t UnpackRowYuvVector(const uint8_t* groups, uint8_t divW, uint32_t pairs, uint8_t* luma, uint8_t* chroma);
uint32_t UnpackRowYVector(const uint8_t* groups, uint8_t divW, uint32_t pairs, uint8_t* luma, uint32_t& oeCount);

}  // namespace KorvelSpace

#endif
