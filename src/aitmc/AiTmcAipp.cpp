// The runtime's hardware pre-processing set-up: two-channel (YUV to RGB on the runtime) or luma only.
#include <cstdint>

#include "aitmc/AiTmc.h"
#include "base/KorvelLog.h"
#include "image/HalfFloat.h"

namespace KorvelSpace {

namespace {

constexpr uint8_t kInputFormatTwoChannel = 8;
constexpr uint8_t kInputFormatLuma = 10;
// Full-range YUV to RGB, 8 fraction bits, rows R, G, B over Y, U, V with U and V centred on 128.
constexpr int16_t kYuvToRgb[9] = {256, 0, 360, 256, -89, -183, 256, 455, 0};
constexpr uint8_t kChromaCentre = 128;
constexpr float kValueOffset = 0.0F;
constexpr float kValueScale = 1.0F / 256.0F;

void WriteAippCommon(NNAippCommonPara& common, const AiTmcParam& param, bool twoChannel) {
    common.inputFormat = twoChannel ? kInputFormatTwoChannel : kInputFormatLuma;
    common.batchCount = 1;
    common.srcImageW = kAippCreateWidth / param.yuv10Bit28BitDivW;
    common.srcImageH = kAippCreateHeight / param.yuv10Bit28BitDivH;
    if (!twoChannel) {
        return;
    }
    common.colourConversionOn = 1;
    for (size_t i = 0; i < sizeof(kYuvToRgb) / sizeof(kYuvToRgb[0]); ++i) {
        common.yuvToRgb[i] = kYuvToRgb[i];
    }
    for (uint8_t& bias : common.outputBias) {
        bias = 0;
    }
    common.chromaCentre[0] = kChromaCentre;
    common.chromaCentre[1] = kChromaCentre;
}

void WriteAippBatch(NNAippBatchPara& batch, const AiTmcParam& param) {
    batch.scaleOn = 1;
    batch.inputW = kAippCreateWidth / param.yuv10Bit28BitDivW;
    batch.inputH = kAippCreateHeight / param.yuv10Bit28BitDivH;
    batch.outputW = param.netInW / param.yuv10Bit28BitDivW;
    // The output height takes the horizontal divisor as well; the deployed set-ups rely on it.
    batch.outputH = param.netInH / param.yuv10Bit28BitDivW;
    for (uint16_t& offset : batch.valueOffsetHalf) {
        offset = FloatCovUint16(kValueOffset);
    }
    for (uint16_t& scale : batch.valueScaleHalf) {
        scale = FloatCovUint16(kValueScale);
    }
}

// The ERROR text when a set-up has no raw block to write, else null. The set-ups log it under
// their own names.
const char* AippBlockFault(AippRawBlock block) {
    switch (block) {
        case AippRawBlock::kNoManager:
            return "AiTmcCreateAipp modelManager is nullptr!";
        case AippRawBlock::kNoParameters:
            return "AiTmcCreateAipp NNTensorAipp_create fail!";
        case AippRawBlock::kNoRawBlock:
            return "AiTmcCreateAipp getRawBuffer fail!";
        case AippRawBlock::kReady:
            break;
    }
    return nullptr;
}

}  // namespace

// The runtime is never handed a null object: an unknown ipuIoType leaves no manager, and a refused
// parameter set has no raw block to ask for.
AippRawBlock AiTmc::NewAippRawBlock(uint8_t*& raw) {
    raw = nullptr;
    if (session.modelManager.Get() == nullptr) {
        return AippRawBlock::kNoManager;
    }
    session.aippPara.Adopt(nnModel.NNTensorAipp_create(session.modelManager.Get(), 1));
    if (session.aippPara.Get() == nullptr) {
        return AippRawBlock::kNoParameters;
    }
    raw = static_cast<uint8_t*>(nnModel.NNTensorAipp_getRawBuffer(session.aippPara.Get()));
    return raw == nullptr ? AippRawBlock::kNoRawBlock : AippRawBlock::kReady;
}

// The common part starts the block and batch 0 follows it, so neither can be absent once the
// block exists.
void AiTmc::SetUpAippRawBlock(uint8_t* raw, bool twoChannel) {
    auto* common = reinterpret_cast<NNAippCommonPara*>(raw + NN_AIPP_COMMON_OFFSET);
    auto* batch = reinterpret_cast<NNAippBatchPara*>(raw + NN_AIPP_BATCH0_OFFSET);
    WriteAippCommon(*common, aiTmcParam, twoChannel);
    WriteAippBatch(*batch, aiTmcParam);
    session.aippPara.KeepFrameSizeFields(
        {&common->srcImageW, &batch->inputW, &common->srcImageH, &batch->inputH});
}

const char* AiTmc::CreateAippSetUp(bool twoChannel) {
    uint8_t* raw = nullptr;
    if (const char* fault = AippBlockFault(NewAippRawBlock(raw))) {
        return fault;
    }
    SetUpAippRawBlock(raw, twoChannel);
    return nullptr;
}

// The fault is logged here, so that the line names the set-up that was asked for.
KorvelResult AiTmc::AiTmcCreateAipp() {
    if (const char* fault = CreateAippSetUp(true)) {
        KORVEL_LOG(LOG_ERROR, ai, "%s\n", fault);
        return 1;
    }
    return 0;
}

KorvelResult AiTmc::AiTmcCreateAippYUV400() {
    if (const char* fault = CreateAippSetUp(false)) {
        KORVEL_LOG(LOG_ERROR, ai, "%s\n", fault);
        return 1;
    }
    return 0;
}

}  // namespace KorvelSpace
