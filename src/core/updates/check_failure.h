// Why a patch check could not be made, in words a Thai reader understands: the reasons come from
// the transfer library and the index parser in English.
#pragma once

#include <string>

namespace pv::updates {

// The reason in Thai (unreachable service, missing index, a reply that is not an index, a
// timeout). The technical detail, in English, goes to the error log for whoever reports it.
std::string ThaiCheckFailure(const std::string& problem);
// Said under the reason: where the detail is.
inline constexpr const char* DETAIL_IN_LOG = "รายละเอียดทางเทคนิคบันทึกไว้ในไฟล์บันทึกข้อผิดพลาด (error.log)";

}  // namespace pv::updates
