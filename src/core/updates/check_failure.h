// Why a patch check could not be made, in words a Thai reader understands: the reasons come from
// the transfer library and the index parser in English.
#pragma once

#include <string>

namespace pv::updates {

// The reason in Thai (unreachable service, missing index, a reply that is not an index, a
// timeout), then the technical detail on a line of its own in brackets, for whoever reports it.
std::string ThaiCheckFailure(const std::string& problem);

}  // namespace pv::updates
