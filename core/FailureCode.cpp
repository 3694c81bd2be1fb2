#include "core/FailureCode.h"

#include <cstring>

namespace pelvane {

FailureCode FailureCode::FromErrno(int error, const std::string& action, const std::string& path)
{
    return FailureCode(error, action + " \"" + path + "\": " + std::strerror(error));
}

}  // namespace pelvane
