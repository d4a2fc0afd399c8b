// The account windows: the account dialog, the sign-up dialog and the backup list dialog, with
// their services, failures and message boxes.
#pragma once

#include "account/account_dialog.h"
#include "account/account_failure.h"
#include "account/account_messages.h"
#include "account/account_services.h"
#include "account/backup_list_dialog.h"
#include "account/busy_state.h"
#include "account/sign_up_dialog.h"
