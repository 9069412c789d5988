// SPDX-License-Identifier: Apache-2.0
// The reference host for the fuzz targets: one factory and one string class object for the whole run.
#pragma once

#include "FuzzSupport.h"
#include "QRXHost.h"

namespace fuzzsupport {

/// The reference host's component factory, made on first use and kept for the process.
inline IQRXComponentFactory* hostFactory() {
    static IQRXComponentFactory* factory = [] {
        IQRXComponentFactory* made = nullptr;
        check(QRXCreateComponentFactory(&made) == 0 && made != nullptr);
        return made;
    }();
    return factory;
}

/// The reference host's string class object, made on first use and kept for the process.
inline IQRXClassFactory* stringClassObject() {
    static IQRXClassFactory* classObject = [] {
        IQRXDefinition* definition = nullptr;
        check(hostFactory()->GetDefinition(kStringDefinitionID, kDefinitionIID,
                                           reinterpret_cast<void**>(&definition)) == 0);
        QRXID classID{};
        check(definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &classID,
                                       sizeof classID) == 0);
        definition->Release();
        IQRXClassFactory* made = nullptr;
        check(hostFactory()->GetClassObject(classID, kClassFactoryIID, reinterpret_cast<void**>(&made)) == 0);
        return made;
    }();
    return classObject;
}

/// A new empty host string object with one reference.
inline IQRXString* newString() {
    IQRXString* string = nullptr;
    check(stringClassObject()->CreateInstance(stringClassObject(), nullptr, kStringIID,
                                              reinterpret_cast<void**>(&string)) == 0 &&
          string != nullptr);
    return string;
}

} // namespace fuzzsupport
