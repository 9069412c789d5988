// The reference host's log sink.
#include "QRXObject.h"

namespace qrx {

std::int32_t createLogSink(IQRXLogger** ppSink) {
    *ppSink = nullptr;
    return QRX_E_CLASSNOTREG;
}

} // namespace qrx
