#pragma once

// Starting the application when the user logs in.
class LoginItem
{
public:
    enum class Status
    {
        notRegistered,
        enabled,
        requiresApproval
    };

    virtual ~LoginItem() = default;

    virtual Status status() const = 0;
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
    // Shows where the user approves login items, for Status::requiresApproval.
    virtual void openApprovalSettings() = 0;
};
