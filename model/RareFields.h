// Fields that few objects of a kind carry, kept apart from the object and
// made on first use, so that the many objects without them stay small (a
// file can bring half a million points). A copy of the owner gets a copy of
// the fields.
#pragma once

#include <memory>

template <class Fields> class RareFields {
public:
    RareFields() = default;
    RareFields(const RareFields& other)
        : m_fields(other.m_fields != nullptr ? std::make_unique<Fields>(*other.m_fields) : nullptr)
    {
    }
    RareFields& operator=(const RareFields& other)
    {
        if (this != &other)
            m_fields = other.m_fields != nullptr ? std::make_unique<Fields>(*other.m_fields) : nullptr;
        return *this;
    }
    RareFields(RareFields&&) noexcept = default;
    RareFields& operator=(RareFields&&) noexcept = default;

    // The field's value; its default while the fields are not made.
    template <class Value> const Value& Get(Value Fields::*field) const
    {
        static const Value kDefault {};
        return m_fields != nullptr ? (*m_fields).*field : kDefault;
    }
    // Stores the value. A default value is stored without the fields being
    // made, since it reads back the same.
    template <class Value> void Set(Value Fields::*field, Value value)
    {
        if (m_fields == nullptr && value == Value {})
            return;
        if (m_fields == nullptr)
            m_fields = std::make_unique<Fields>();
        (*m_fields).*field = std::move(value);
    }
    // Drops every field back to its default.
    void Reset() { m_fields.reset(); }

private:
    std::unique_ptr<Fields> m_fields;
};
