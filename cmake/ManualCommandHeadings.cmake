# cmake -DPAGE=quarrow-cli.1 -P ManualCommandHeadings.cmake
# help2man takes a command of the usage text whose description starts on the next line for a
# paragraph of the command before it; this makes each such command the heading of its own
# description, as "ls ADDRESS" already is.
file(READ "${PAGE}" page)
string(REGEX REPLACE "\n\\.IP\n((find|du|resolve) [^\n]*)\n\\.IP\n" "\n.TP\n\\1\n" page "${page}")
file(WRITE "${PAGE}" "${page}")
