// Keeps the tools library non-empty before any shared tool code exists.
