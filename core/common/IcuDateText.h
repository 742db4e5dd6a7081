#pragma once

#include <memory>
#include <string>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "platform/DateText.h"

namespace quorvel {

// Date texts from ICU.
class IcuDateText final : public DateText {
public:
    // The user's locale and time zone, as the environment sets them.
    IcuDateText();
    // A given locale ("de_DE", "th_TH", "ar_EG@calendar=islamic") and time zone
    // ("Europe/Berlin"); an unknown zone is GMT.
    IcuDateText(const std::string& localeId, const std::string& timeZoneId);

    std::string styled(Date date, DateTextStyle dateStyle, DateTextStyle timeStyle) const override;
    std::string patterned(Date date, std::string_view pattern) const override;
    std::string iso8601(Date date) const override;
    std::string relative(Date date, Date now) const override;

private:
    icu::Locale locale_;
    std::unique_ptr<icu::TimeZone> timeZone_;
};

}  // namespace quorvel
