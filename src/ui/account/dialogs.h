// The account windows: the account dialog, the sign-up dialog and the backup list dialog, with
// their services, failures and message boxes.
#pragma once

#include "ui/account/account_dialog.h"
#include "ui/account/account_failure.h"
#include "ui/account/account_messages.h"
#include "ui/account/account_services.h"
#include "ui/account/backup_list_dialog.h"
#include "ui/account/busy_state.h"
#include "ui/account/sign_up_dialog.h"
