// Environment variables taken away for a test's scope and put back after it,
// whatever the test set them to meanwhile.
#pragma once
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

class WithoutEnvironment {
public:
    explicit WithoutEnvironment(std::vector<std::string> variables) : names(std::move(variables)) {
        for (const std::string& name : names) {
            if (const char* value = std::getenv(name.c_str())) saved[name] = value;
            ::unsetenv(name.c_str());
        }
    }
    ~WithoutEnvironment() {
        for (const std::string& name : names) {
            ::unsetenv(name.c_str());
            const auto value = saved.find(name);
            if (value != saved.end()) ::setenv(name.c_str(), value->second.c_str(), 1);
        }
    }
    WithoutEnvironment(const WithoutEnvironment&) = delete;
    WithoutEnvironment& operator=(const WithoutEnvironment&) = delete;

private:
    std::vector<std::string> names;
    std::map<std::string, std::string> saved;
};
