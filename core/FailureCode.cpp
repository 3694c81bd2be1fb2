/*
 * Makes FailureCode values: errno failures as action, quoted path and strerror text; refusals as
 * EINVAL with only the reason.
 */
#include "core/FailureCode.h"

#include <cerrno>
#include <cstring>

namespace pelvane {

FailureCode FailureCode::FromErrno(int error, const std::string& action, const std::string& path)
{
    return FailureCode(error, action + " \"" + path + "\": " + std::strerror(error));
}

FailureCode Refusal(const std::string& why)
{
    return FailureCode(EINVAL, why);
}

}  // namespace pelvane
