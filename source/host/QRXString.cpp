// The reference host's string class object and string objects.
#include "QRXObject.h"

namespace qrx {

std::int32_t createStringClassObject(IQRXClassFactory** ppClassObject) {
    *ppClassObject = nullptr;
    return QRX_E_CLASSNOTREG;
}

} // namespace qrx
