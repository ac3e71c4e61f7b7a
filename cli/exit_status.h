#pragma once
// The exit statuses of the commands.

namespace vornis {

constexpr int ExitAllHandled = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;

}  // namespace vornis
