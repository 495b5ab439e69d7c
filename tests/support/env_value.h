#pragma once

// Sets or clears one environment variable for the length of a scope and puts the old value back.

#include "base/env.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace calvera::testing_support {

class EnvValue {
public:
    EnvValue(std::string name, std::optional<std::string> value) : m_name(std::move(name)), m_old(base::env::get(m_name))
    {
        if (value) {
            EXPECT_TRUE(base::env::set(m_name, *value));
        } else {
            EXPECT_TRUE(base::env::unset(m_name));
        }
    }
    ~EnvValue()
    {
        if (m_old)
            (void)base::env::set(m_name, *m_old);
        else
            (void)base::env::unset(m_name);
    }
    EnvValue(const EnvValue&) = delete;
    EnvValue& operator=(const EnvValue&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}
