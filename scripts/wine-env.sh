# Sourced by the scripts that run Wine. Not a program of its own.
#
# wine_fixed COMMAND...: runs a Wine command with the process's address space laid out without
# randomisation. Wine's loader reserves an area at the top of the address space for its own
# heap, but gives that reservation up when the randomly placed stack happens to lie in it (about
# one start in 1500 on these machines); the heap then lands where the shared user data belongs
# and the program ends at once with exit code 1 ("failed to map the shared user data", not even
# printed under WINEDEBUG=-all). With the stack at its fixed place the two never meet. Programs
# that Wine starts from such a process inherit the setting.
wine_fixed() { setarch "$(uname -m)" --addr-no-randomize "$@"; }
