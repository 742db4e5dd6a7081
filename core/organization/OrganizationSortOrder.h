#pragma once

#include <string_view>

namespace quorvel {

// The order of the Organization tab's prompt table. View state only: never stored.
enum class OrganizationSortOrder { manual, name, dateCreated, lastUsed, usage };

// In the order of the "Sort by" menu.
inline constexpr OrganizationSortOrder kAllOrganizationSortOrders[] = {
    OrganizationSortOrder::manual, OrganizationSortOrder::name, OrganizationSortOrder::dateCreated,
    OrganizationSortOrder::lastUsed, OrganizationSortOrder::usage};

// The text the "Sort by" menu shows.
constexpr std::string_view displayText(OrganizationSortOrder order) {
    switch (order) {
        case OrganizationSortOrder::manual: return "Manual";
        case OrganizationSortOrder::name: return "Name";
        case OrganizationSortOrder::dateCreated: return "Date Created";
        case OrganizationSortOrder::lastUsed: return "Last Used";
        case OrganizationSortOrder::usage: return "Usage Count";
    }
    return "Manual";
}

}  // namespace quorvel
