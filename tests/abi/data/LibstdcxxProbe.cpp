// A library built with the cross g++ against libstdc++: what abi.libcxx_only must reject.
#include <string>
#include <vector>

std::string probeJoin(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) joined += part;
    return joined;
}
