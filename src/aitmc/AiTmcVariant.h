// The typed variants of a network (ipuIoType): the element types of each, the one dispatch from
// the variant parsed at creation to the typed steps, and the one list the typed steps are
// compiled for. A new variant takes a value in base/DomainCodes.h (with its text) and a line here.
#ifndef KORVEL_AITMC_AI_TMC_VARIANT_H
#define KORVEL_AITMC_AI_TMC_VARIANT_H

#include <cstdint>

#include "base/DomainCodes.h"

namespace KorvelSpace {

template <typename InType, typename OutType>
struct IoTypes {
    using In = InType;
    using Out = OutType;
};

// Every variant: its value, its input element type and its output element type.
#define KORVEL_FOR_EACH_IPU_IO_TYPE(X)    \
    X(IpuIoType::kU8U8, uint8_t, uint8_t) \
    X(IpuIoType::kF16F16, float, float)   \
    X(IpuIoType::kU8F16, uint8_t, float)  \
    X(IpuIoType::kU8U16, uint8_t, uint16_t)

// Calls step with the IoTypes of the variant and returns what it returns; unknown for a value
// outside the list. step is a generic lambda: [&](auto types) { using In = typename
// decltype(types)::In; ... }.
template <typename Result, typename Step>
Result DispatchIpuIoType(IpuIoType type, Step&& step, Result unknown) {
    switch (type) {
#define KORVEL_IPU_IO_TYPE_CASE(value, In, Out) \
    case value:                                 \
        return step(IoTypes<In, Out>{});
        KORVEL_FOR_EACH_IPU_IO_TYPE(KORVEL_IPU_IO_TYPE_CASE)
#undef KORVEL_IPU_IO_TYPE_CASE
        default:
            return unknown;
    }
}

}  // namespace KorvelSpace

#endif
