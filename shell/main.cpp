// Vornis: browse a directory of cartridge images, see what is inside them, convert them.
int main() { return 0; }
