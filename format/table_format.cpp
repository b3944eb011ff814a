// The formatter's table.
