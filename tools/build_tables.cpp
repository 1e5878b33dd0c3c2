// Placeholder: enciphers the demonstration tables.
int main() { return 0; }
