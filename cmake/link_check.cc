// The program of a layer's link check (ledgerly_layer in Ledgerly.cmake):
// nothing runs; linking it proves the layer's objects need only the layers
// it names.
int main() { return 0; }
