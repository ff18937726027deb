// Builds what IZelksvc::setDefaultImpl takes, whichever platform the build links: the
// meta-interface macro declares it with std::unique_ptr<IZelksvc> on Android 10 and with
// sp<IZelksvc> on Android 14. Both holders take ownership of a new object.

#ifndef ZELK_TESTS_DEFAULT_IMPL_H
#define ZELK_TESTS_DEFAULT_IMPL_H

#include <type_traits>
#include <utility>

#include "IZelksvc.h"

namespace zelktest {

using DefaultImplHolder = std::decay_t<decltype(IZelksvc::getDefaultImpl())>;

template <typename T, typename... Args>
DefaultImplHolder makeDefaultImpl(Args&&... args) {
    return DefaultImplHolder(new T(std::forward<Args>(args)...));
}

}  // namespace zelktest

#endif  // ZELK_TESTS_DEFAULT_IMPL_H
