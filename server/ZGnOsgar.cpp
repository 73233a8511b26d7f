// The application server comes here.
