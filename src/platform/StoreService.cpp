/*
 * Gives failure reasons fixed text names, looks products up by the game's identifier, and collects
 * the definitions a game wants to sell.
 */
#include "platform/StoreService.h"

#include <algorithm>

namespace moonbrew
{

std::string_view ReasonName(InitializationFailureReason reason)
{
    switch (reason)
    {
    case InitializationFailureReason::PurchasingUnavailable:
        return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable:
        return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown:
        return "AppNotKnown";
    }
    // Reached only by a value with no case above, so a newly added enumerator would take this name
    // until it gets its own.
    return "PurchasingUnavailable";
}

std::string_view ReasonName(PurchaseFailureReason reason)
{
    switch (reason)
    {
    case PurchaseFailureReason::PurchasingUnavailable:
        return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending:
        return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable:
        return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid:
        return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled:
        return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined:
        return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction:
        return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown:
        return "Unknown";
    }
    return "Unknown";
}

const Product* ProductCollection::WithID(std::string_view id) const
{
    // A linear search on the game's identifier, not storeSpecificId; among duplicates the first
    // wins.
    const auto found = std::find_if(products.begin(), products.end(),
                                    [id](const Product& p) { return p.definition.id == id; });
    // The pointer leads into this collection's vector, so it must not outlive the collection.
    return found == products.end() ? nullptr : &*found;
}

ConfigurationBuilder& ConfigurationBuilder::AddProduct(std::string id, ProductType type)
{
    ProductDefinition definition;
    // Copy before the move below, which may empty id: "berries50" then fills both identifiers.
    definition.storeSpecificId = id;
    definition.id = std::move(id);
    definition.type = type;
    // Appended without a duplicate check, in call order.
    products.push_back(std::move(definition));
    return *this;
}

} // namespace moonbrew
